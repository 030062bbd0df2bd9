/*
 * Reads and edits INI files as a list of lines, so that comments, blank lines and unknown text
 * survive a change to one key. A call resolves the file name, loads and classifies the lines into
 * an IniText, looks up or edits there, and for a write stores the whole text again. Nothing is
 * cached between calls, so each one sees the file as it stands at that moment. Writers check names
 * and values before loading, because text that breaks the line format would be read back as
 * something else.
 */
#include "common/ini_file.h"

#include "common/program_paths.h"
#include "common/text_file.h"

#include <QFileInfo>

#include <optional>

namespace common {
namespace {

// Only the space and the tab count, so other white space such as a no-break space stays part of a
// name or value.
bool IsBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

QString TrimBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && IsBlank(text[first]))
        ++first;
    while (last > first && IsBlank(text[last - 1]))
        --last;
    return text.mid(first, last - first);
}

// A line break inside a name or value would split the entry in two at the next Parse, so the
// writers refuse it.
bool HasLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

bool IsQuote(QChar c)
{
    return c == QLatin1Char('"') || c == QLatin1Char('\'');
}

bool IsQuoted(const QString& text)
{
    // The length test keeps a lone quote character from being taken as its own pair. Both ends
    // must carry the same kind of quote.
    return text.size() >= 2 && IsQuote(text.front()) && text.front() == text.back();
}

bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The file as lines, each classified once.
class IniText {
public:
    struct Line {
        // The raw line, which Serialise writes back unchanged, so indentation and spacing around
        // "=" are kept on lines that were not replaced.
        QString text;
        enum Kind { Other, Section, Key } kind = Other;
        QString name; // section or key name, trimmed
    };

    static IniText Parse(const QString& text)
    {
        IniText ini;
        QString normalised = text;
        // CR LF has to go first; replacing single CRs before it would turn each CR LF into two
        // line breaks.
        normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        QStringList lines = normalised.split(QLatin1Char('\n'));
        // Only one trailing empty piece is dropped, so real blank lines at the end are kept. An
        // empty file gives one empty piece and thus no lines.
        if (!lines.isEmpty() && lines.back().isEmpty())
            lines.removeLast(); // the break after the last line
        for (const QString& raw : lines)
            ini.lines_.push_back(Classify(raw));
        return ini;
    }

    QString Serialise() const
    {
        // Each line gets CR LF, the last one included, whatever line breaks the file had before.
        QString out;
        for (const Line& line : lines_) {
            out += line.text;
            out += QStringLiteral("\r\n");
        }
        return out;
    }

    // Index of the header of the first section of that name, -1 when none.
    qsizetype FindSection(const QString& section) const
    {
        for (qsizetype i = 0; i < lines_.size(); ++i)
            if (lines_[i].kind == Line::Section && SameName(lines_[i].name, section))
                return i;
        return -1;
    }

    // End (exclusive) of the section that starts at header.
    qsizetype SectionEnd(qsizetype header) const
    {
        // Starts below the header, since the header is itself a section line and would end the
        // search at once.
        qsizetype i = header + 1;
        while (i < lines_.size() && lines_[i].kind != Line::Section)
            ++i;
        return i;
    }

    // The header must be a valid index from FindSection. Callers turn away -1 first, as the search
    // would otherwise cover the keys above the first section.
    qsizetype FindKey(qsizetype header, const QString& key) const
    {
        const qsizetype end = SectionEnd(header);
        for (qsizetype i = header + 1; i < end; ++i)
            if (lines_[i].kind == Line::Key && SameName(lines_[i].name, key))
                return i;
        return -1;
    }

    bool SectionHasKey(qsizetype header) const
    {
        const qsizetype end = SectionEnd(header);
        for (qsizetype i = header + 1; i < end; ++i)
            if (lines_[i].kind == Line::Key)
                return true;
        return false;
    }

    static QString ValueOf(const Line& line)
    {
        // Cuts at the first "=", so "a=b=c" has the value "b=c". Blanks are trimmed before the
        // quotes are looked at, and blanks inside the quotes are kept.
        QString value = TrimBlanks(line.text.mid(line.text.indexOf(QLatin1Char('=')) + 1));
        if (IsQuoted(value))
            value = value.mid(1, value.size() - 2);
        return value;
    }

    void WriteKey(const QString& section, const QString& key, const QString& value)
    {
        // Building the line through Classify gives it the same kind and name that a later Parse
        // would find.
        const Line line = Classify(key + QLatin1Char('=') + StoredForm(value));
        qsizetype header = FindSection(section);
        if (header < 0) {
            // A new section is set off by one blank line, unless the list is empty or already ends
            // in a blank one.
            if (!lines_.isEmpty() && !TrimBlanks(lines_.back().text).isEmpty())
                lines_.push_back(Classify(QString()));
            lines_.push_back(Classify(QLatin1Char('[') + section + QLatin1Char(']')));
            lines_.push_back(line);
            return;
        }
        const qsizetype existing = FindKey(header, key);
        if (existing >= 0) {
            // The key keeps its place in the section, but the whole line is replaced, including
            // its former spacing.
            lines_[existing] = line;
            return;
        }
        // After the last non-blank line of the section, so blank separators stay below.
        qsizetype at = SectionEnd(header);
        // With "[A]", "x=1", a blank line and "[B]", the position moves from 3 back to 2. The
        // lower bound keeps the new key below the header even when the section holds only blank
        // lines.
        while (at > header + 1 && TrimBlanks(lines_[at - 1].text).isEmpty())
            --at;
        lines_.insert(at, line);
    }

    // True when something was removed.
    bool EraseSection(const QString& section)
    {
        const bool found = FindSection(section) >= 0;
        // Sections that repeat the name go too; otherwise the next one would become the first
        // match and its keys would come back. The search starts over each time because removing
        // lines shifts the indices.
        for (qsizetype header = FindSection(section); header >= 0; header = FindSection(section)) {
            lines_.remove(header, SectionEnd(header) - header);
        }
        return found;
    }

    QStringList SectionNames() const
    {
        QStringList names;
        for (const Line& line : lines_) {
            if (line.kind != Line::Section)
                continue;
            bool seen = false;
            for (const QString& name : names)
                seen = seen || SameName(name, line.name);
            // Names that differ only in case are listed once, in the spelling met first.
            if (!seen)
                names.append(line.name);
        }
        return names;
    }

    const QList<Line>& Lines() const { return lines_; }

private:
    static Line Classify(const QString& raw)
    {
        Line line;
        line.text = raw;
        const QString trimmed = TrimBlanks(raw);
        // The bracket is tested before "=", so "[a=b]" is a section and not a key. A line starting
        // with ";" stays Other even when it contains "=".
        if (trimmed.startsWith(QLatin1Char('['))) {
            line.kind = Line::Section;
            const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
            // Text after the closing bracket is ignored, and without a closing bracket the rest of
            // the line is the name. "[ Main ] x" gives "Main".
            line.name = TrimBlanks(close < 0 ? trimmed.mid(1) : trimmed.mid(1, close - 1));
        } else if (!trimmed.startsWith(QLatin1Char(';')) && trimmed.contains(QLatin1Char('='))) {
            line.kind = Line::Key;
            line.name = TrimBlanks(trimmed.left(trimmed.indexOf(QLatin1Char('='))));
        }
        return line;
    }

    // A value that reading would change (outer blanks, a pair of outer quotes) is written in
    // quotes, so that it reads back as written.
    static QString StoredForm(const QString& value)
    {
        // A value that is already quoted gets a second pair, because ValueOf removes just one: "x"
        // with its quotes is stored as ""x"" and reads back with one pair.
        if (TrimBlanks(value) != value || IsQuoted(value))
            return QLatin1Char('"') + value + QLatin1Char('"');
        return value;
    }

    QList<Line> lines_;
};

std::optional<IniText> Load(const QString& path)
{
    const std::optional<QString> text = ReadTextFile(path);
    if (!text)
        return std::nullopt;
    return IniText::Parse(*text);
}

// The file as it stands, an empty one when missing, nullopt when it exists but cannot be read.
std::optional<IniText> LoadForWrite(const QString& path)
{
    // Telling a missing file from an unreadable one matters here: treating the latter as empty
    // would replace its contents with just the new entry.
    if (!QFileInfo::exists(path))
        return IniText();
    return Load(path);
}

bool Store(const QString& path, const IniText& ini)
{
    return WriteTextFile(path, ini.Serialise());
}

bool IsValidSectionName(const QString& section)
{
    // Classify ends a name at the first "]", so "a]b" would be read back as "a" and not be found
    // again.
    return !HasLineBreak(section) && !section.contains(QLatin1Char(']'));
}

bool IsValidKeyName(const QString& key)
{
    const QString trimmed = TrimBlanks(key);
    // The first character is tested after trimming because the trimmed key is what gets written. A
    // leading "[" would make the line a section, and a leading ";" would make it a comment.
    return !trimmed.isEmpty() && !HasLineBreak(key) && !key.contains(QLatin1Char('=')) &&
           !trimmed.startsWith(QLatin1Char('[')) && !trimmed.startsWith(QLatin1Char(';'));
}

} // namespace

QString IniReadString(const QString& fileName, const QString& section, const QString& key,
                      const QString& defaultValue)
{
    const std::optional<IniText> ini = Load(ResolveProgramFile(fileName, false));
    if (!ini)
        return defaultValue;
    const qsizetype header = ini->FindSection(TrimBlanks(section));
    if (header < 0)
        return defaultValue;
    const qsizetype line = ini->FindKey(header, TrimBlanks(key));
    if (line < 0)
        return defaultValue;
    // The limit applies after the quotes are removed, so they do not count towards it.
    return IniText::ValueOf(ini->Lines()[line]).left(kIniReadLimit);
}

bool IniWriteString(const QString& fileName, const QString& section, const QString& key,
                    const QString& value)
{
    if (!IsValidSectionName(section) || !IsValidKeyName(key) || HasLineBreak(value))
        return false;
    const QString path = ResolveProgramFile(fileName, true);
    std::optional<IniText> ini = LoadForWrite(path);
    if (!ini)
        return false;
    ini->WriteKey(TrimBlanks(section), TrimBlanks(key), value);
    return Store(path, *ini);
}

bool IniWriteStrings(const QString& fileName, const QString& section,
                     const QList<QPair<QString, QString>>& keysAndValues)
{
    if (!IsValidSectionName(section))
        return false;
    // All pairs are checked before the file is touched, so one bad pair leaves the others
    // unwritten too.
    for (const auto& [key, value] : keysAndValues)
        if (!IsValidKeyName(key) || HasLineBreak(value))
            return false;
    const QString path = ResolveProgramFile(fileName, true);
    std::optional<IniText> ini = LoadForWrite(path);
    if (!ini)
        return false;
    // A key given twice ends up with its later value, as the second WriteKey replaces the line of
    // the first. An empty list adds no section, but the file is still stored.
    for (const auto& [key, value] : keysAndValues)
        ini->WriteKey(TrimBlanks(section), TrimBlanks(key), value);
    return Store(path, *ini);
}

bool IniEraseSection(const QString& fileName, const QString& section)
{
    const QString path = ResolveProgramFile(fileName, true);
    std::optional<IniText> ini = LoadForWrite(path);
    if (!ini)
        return false;
    // When there was nothing to remove, an existing file is left alone and the call succeeds. A
    // missing file goes on to Store, which creates it empty.
    if (!ini->EraseSection(TrimBlanks(section)) && QFileInfo::exists(path))
        return true;
    return Store(path, *ini);
}

bool IniSectionExists(const QString& fileName, const QString& section)
{
    const std::optional<IniText> ini = Load(ResolveProgramFile(fileName, false));
    if (!ini)
        return false;
    const qsizetype header = ini->FindSection(TrimBlanks(section));
    // A header without keys counts as absent. Only the first section of that name is examined, the
    // same one IniReadString uses.
    return header >= 0 && ini->SectionHasKey(header);
}

QStringList IniSectionNames(const QString& fileName)
{
    const std::optional<IniText> ini = Load(ResolveProgramFile(fileName, false));
    return ini ? ini->SectionNames() : QStringList();
}

} // namespace common
