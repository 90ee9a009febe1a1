#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// Files that must be whole (backups, PDFs, spreadsheets): a reader finds either the old file, or
// none, or the complete new one under the final name, never a part of one, even after a crash or
// a full disk.
namespace wholefile {

// Writes into the temporary file whose path it is given (the file exists, empty). Throws
// AppError when it cannot write.
using Fill = std::function<void(const QString& temporaryPath)>;
// Reads the finished temporary file back; throws AppError when it is not whole.
using Check = std::function<void(const QString& temporaryPath)>;

// Fills a temporary file in target's folder, checks it, flushes it to the disk, renames it over
// target and syncs the folder. On any failure the temporary file is removed, target is left as
// it was and AppError is thrown naming target, with the reason (a full disk said as such); a
// Stopped from fill goes on as it is.
void write(const QString& target, const Fill& fill, const Check& check = {});

// write() in two halves, for a file made ahead of the moment it may take its name. prepare() fills
// and checks the temporary file beside target and returns its path (failures as write()'s);
// nothing has target's name yet. The caller then either removes the temporary file, or calls
// finish(), which flushes it, renames it over target (any name in the same folder) and syncs the
// folder, removing it and throwing AppError when it cannot.
QString prepare(const QString& target, const Fill& fill, const Check& check = {});
void finish(const QString& temporary, const QString& target);

// The same for bytes already in memory.
void writeBytes(const QString& target, const QByteArray& bytes, const Check& check = {});

// Throws AppError unless the file starts as a PDF and ends with the PDF end marker.
void checkPdf(const QString& path);

// True for the names write() gives its temporary files ("<target name>.XXXXXX.part"), so that
// leftovers of a killed run can be recognised and removed.
bool isTemporaryName(const QString& fileName);

// The message shown when target could not be written, reason being the system's own text.
QString failureText(const QString& target, const QString& reason);

// Flushes an already closed file's contents to the disk; false when the system refuses.
bool syncFile(const QString& path, QString* error = nullptr);
// Makes a rename or removal in the folder survive a power cut (nothing to do on Windows).
bool syncFolder(const QString& folder);

} // namespace wholefile
