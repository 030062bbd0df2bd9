#include "engine/library_file.h"

#include "engine/engine_error.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>
#include <optional>

namespace engine {

namespace {

// A library file as lines: what stands before the first entry, each entry with the comment and
// empty lines above it, and what follows the last entry.
struct FileText {
    QStringList head;
    struct Entry {
        int code = 0;
        QStringList lines;
    };
    std::vector<Entry> entries;
    QStringList tail;
};

QStringList Words(const QString& line)
{
    return line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

std::optional<FileText> ReadText(const QString& path, LibraryKind kind)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Fail(
            QStringLiteral("Library file \"%1\" cannot be read: %2").arg(path, file.errorString()),
            std::optional<FileText>{});
    const QByteArray data = file.readAll();
    // Only a file the engine would load is changed: its entries are then whole and unique.
    if (!CheckLibraryText(data, kind, path))
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    QStringList lines = QString(decoder(data)).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    FileText text;
    QStringList pending; // the lines since the last entry
    std::optional<FileText::Entry> open;
    for (const QString& line : lines) {
        const QStringList words = Words(line);
        const bool comment = words.isEmpty() || words.front().startsWith(QLatin1Char('#'));
        if (open) {
            open->lines << line;
            if (!comment && words.front() == QLatin1String("END")) {
                text.entries.push_back(std::move(*open));
                open.reset();
            }
            continue;
        }
        if (!comment && words.front() == QLatin1String("ENTRY")) {
            FileText::Entry entry;
            entry.code = words.value(1).toInt();
            entry.lines = pending;
            entry.lines << line;
            pending.clear();
            open = std::move(entry);
            continue;
        }
        // Before the first entry everything is the head, up to the comments of that entry.
        if (text.entries.empty() && !comment) {
            text.head << pending << line;
            pending.clear();
        } else {
            pending << line;
        }
    }
    if (text.entries.empty()) {
        // Comments after the header of an empty library stay with the head.
        text.head << pending;
        pending.clear();
    }
    text.tail = pending;
    return text;
}

QByteArray Joined(const FileText& text)
{
    QStringList lines = text.head;
    for (const FileText::Entry& e : text.entries)
        lines << e.lines;
    lines << text.tail;
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

bool Write(const QString& path, const FileText& text, LibraryKind kind)
{
    const QByteArray data = Joined(text);
    if (!CheckLibraryText(data, kind, path))
        return false;
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit())
        return Fail(QStringLiteral("Library file \"%1\" cannot be written: %2")
                        .arg(path, out.errorString()),
                    false);
    return true;
}

// An entry that starts with empty lines keeps one, so that entries stay apart.
QStringList Spaced(QStringList lines)
{
    while (!lines.isEmpty() && lines.front().trimmed().isEmpty())
        lines.removeFirst();
    lines.prepend(QString());
    return lines;
}

} // namespace

bool RemoveLibraryFileEntry(const QString& path, LibraryKind kind, int code)
{
    std::optional<FileText> text = ReadText(path, kind);
    if (!text)
        return false;
    const auto it = std::find_if(text->entries.begin(), text->entries.end(),
                                 [code](const FileText::Entry& e) { return e.code == code; });
    if (it == text->entries.end())
        return Fail(QStringLiteral("Library file \"%1\" has no entry %2").arg(path).arg(code),
                    false);
    text->entries.erase(it);
    return Write(path, *text, kind);
}

bool AddLibraryFileEntries(const QString& path, const QString& source, LibraryKind kind,
                           const std::vector<int>& codes)
{
    std::optional<FileText> text = ReadText(path, kind);
    if (!text)
        return false;
    const std::optional<FileText> from = ReadText(source, kind);
    if (!from)
        return false;
    for (const FileText::Entry& e : from->entries) {
        if (std::find(codes.begin(), codes.end(), e.code) == codes.end())
            continue;
        const auto same =
            std::find_if(text->entries.begin(), text->entries.end(),
                         [&](const FileText::Entry& mine) { return mine.code == e.code; });
        if (same != text->entries.end()) {
            same->lines = Spaced(e.lines);
        } else {
            // Whatever followed the last entry stays at the end of the file.
            text->entries.push_back({e.code, Spaced(e.lines)});
        }
    }
    for (int code : codes)
        if (std::none_of(from->entries.begin(), from->entries.end(),
                         [code](const FileText::Entry& e) { return e.code == code; }))
            return Fail(QStringLiteral("Library file \"%1\" has no entry %2").arg(source).arg(code),
                        false);
    return Write(path, *text, kind);
}

} // namespace engine
