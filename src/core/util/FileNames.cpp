/*
 * Cuts from the whole name as many characters as the extension of its file part holds, the dot
 * included.
 */
#include "FileNames.h"

#include <QFileInfo>

QString WithoutExtension(const QString &name) {
    const QString file = QFileInfo(name).fileName();
    const qsizetype dot = file.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(name.size() - (file.size() - dot));
}
