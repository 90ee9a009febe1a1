#pragma once

#include <QString>

// What lies under a name, looked at without following a link: the files the program keeps beside
// the store (owner, lock, backups) must be regular files of its own, one name each, never opened
// through a link, a FIFO or a device.
namespace plainfile {

enum class Kind { Missing, Plain, Link, HardLink, Folder, Other };

Kind kindOf(const QString& path);

inline bool isPlain(const QString& path)
{
    return kindOf(path) == Kind::Plain;
}

// The Persian name of what lies there ("پوشه", "پیوند", ...), for a message that refuses it.
QString describe(Kind kind);

// The account that owns the name (empty when unknown).
QString ownerOf(const QString& path);

// Removes the name itself: a link, a FIFO, a file, or an empty folder; never what a link points to.
bool removeName(const QString& path);

} // namespace plainfile
