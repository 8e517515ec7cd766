#pragma once

#include <QString>

// The program's version as four numbers: major.minor.release.build.
struct VersionNumbers {
    int major = 0;
    int minor = 0;
    int release = 0;
    int build = 0;
};

// The version the program was built with; false (all zero) when none was compiled in.
bool GetVersionNumbers(VersionNumbers &numbers);
// "major.minor.release.build", or empty text when there is no version.
QString GetVersionString(bool ok, const VersionNumbers &numbers);

// The about window's two lines for a version text: "Версия ОРВ-02" and "Сборка 2.1.0.45".
QString AboutVersionLine(const QString &version);
QString AboutBuildLine(const QString &version);

// The maker's details shown in the about window.
namespace Maker {
inline constexpr const char16_t *Name = u"ООО «Кельмар»";
inline constexpr const char16_t *Address = u"630090, Новосибирск, а/я 17\nтел. +7 (383) 000-00-00";
inline constexpr const char *Url = "https://kelmar.example";
inline constexpr const char *Email = "support@kelmar.example";
} // namespace Maker
