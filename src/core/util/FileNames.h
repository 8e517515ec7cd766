#pragma once

#include <QString>

// The name without its extension: without the last dot of its file part and what follows that
// dot, so "report." loses its lone dot. A file part without a dot comes back unchanged; the
// dots of the folders never count.
QString WithoutExtension(const QString &name);
