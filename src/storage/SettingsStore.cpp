/*
 * Keeps an INI file as an ordered list of sections and entries, which refresh reloads whenever the
 * file's stamp differs from the one last seen. Each setter refreshes, then record applies the
 * change in memory and keeps it in m_pending. store then calls writeMerged, which under the folder
 * lock rereads changed bytes, replays the pending changes on them through rebuild and rewrites the
 * whole text. A successful write clears m_pending; a failed one leaves it for the next write.
 * Batch raises m_batchDepth so that store only marks the store dirty until the outermost commit.
 */
#include "SettingsStore.h"

#include "storage/TextDatei.h"

#include <QFileInfo>

namespace tirsanel {

namespace {

// Quotes are needed exactly where the plain form would not read back the same: parse trims values
// and splits at line breaks, and unquote strips surrounding quotes. An empty value is written as
// nothing after '='.
bool needsQuotes(const QString& value)
{
    if (value.isEmpty())
        return false;
    return value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')) ||
           value.startsWith(QLatin1Char('"')) || value.front().isSpace() || value.back().isSpace();
}

// Escapes backslash, quote, CR and LF so the value stays on one line; a value of a, line break, b
// becomes the six characters "a\nb" including the quotes.
QString quote(const QString& value)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : value) {
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (c == QLatin1Char('"'))
            out += QLatin1String("\\\"");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else if (c == QLatin1Char('\r'))
            out += QLatin1String("\\r");
        else
            out += c;
    }
    return out + QLatin1Char('"');
}

// Only text of at least two characters that starts and ends with a quote is decoded; anything else
// comes back unchanged. Inside, a backslash takes the next character literally except n and r,
// which become LF and CR; a backslash as the last body character is kept.
QString unquote(const QString& raw)
{
    if (raw.size() < 2 || !raw.startsWith(QLatin1Char('"')) || !raw.endsWith(QLatin1Char('"')))
        return raw;
    QString out;
    const QString body = raw.mid(1, raw.size() - 2);
    for (qsizetype i = 0; i < body.size(); ++i) {
        QChar c = body[i];
        if (c == QLatin1Char('\\') && i + 1 < body.size()) {
            c = body[++i];
            if (c == QLatin1Char('n'))
                c = QLatin1Char('\n');
            else if (c == QLatin1Char('r'))
                c = QLatin1Char('\r');
        }
        out += c;
    }
    return out;
}

// Section and key names compare without case.
bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Trims and upper-cases, so " yes " is true; any other text, such as 1, gives nullopt and the
// caller's default applies.
std::optional<bool> parseBool(const QString& text)
{
    const QString v = text.trimmed().toUpper();
    if (v == QLatin1String("TRUE") || v == QLatin1String("YES") || v == QLatin1String("Y"))
        return true;
    if (v == QLatin1String("FALSE") || v == QLatin1String("NO") || v == QLatin1String("N"))
        return false;
    return std::nullopt;
}

} // namespace

SettingsStore::SettingsStore(const QString& fileName)
{
    setFileName(fileName);
}

// Drops all sections, pending changes and the stamp; with m_loaded false the next read parses the
// new file from scratch.
void SettingsStore::setFileName(const QString& fileName)
{
    m_fileName = fileName;
    m_sections.clear();
    m_pending.clear();
    m_fileBytes.clear();
    m_loaded = false;
    m_stamp = {};
}

// Inode and nanosecond times: a rename over the file by another writer shows even
// within the same millisecond and at the same size.
FileStamp SettingsStore::stamp() const
{
    return FileStamp::of(m_fileName);
}

// Reloads only when nothing is loaded yet or the stamp differs from our last read or write. With
// no file name nothing is read and the sections hold only what record applied.
void SettingsStore::refresh() const
{
    if (m_fileName.isEmpty())
        return;
    const FileStamp now = stamp();
    if (m_loaded && now == m_stamp)
        return;
    // An unreadable file reads as no values; a write then refuses to replace it.
    QByteArray bytes;
    TextDatei::readBytes(m_fileName, bytes);
    rebuild(bytes);
    m_stamp = now;
    m_loaded = true;
}

// Replaying m_pending keeps changes that have not reached the file visible after another program
// rewrote it; m_fileBytes is what writeMerged compares against.
void SettingsStore::rebuild(const QByteArray& fileBytes) const
{
    m_sections.clear();
    parse(TextDatei::decode(fileBytes));
    for (const Change& c : m_pending)
        apply(c);
    m_fileBytes = fileBytes;
}

// Works on trimmed lines: blank lines and lines starting with ';' or '#' are skipped, and a
// bracketed line opens a section, a repeated header reopening the first one. A line is an entry
// only with at least one character before '='. A key seen again in its section overwrites the
// value but keeps the first spelling and place.
void SettingsStore::parse(const QString& text) const
{
    Section* current = nullptr;
    const auto sectionNamed = [this](const QString& name) -> Section* {
        for (Section& s : m_sections) {
            if (s.name.compare(name, Qt::CaseInsensitive) == 0)
                return &s;
        }
        m_sections.append(Section{name, {}});
        return &m_sections.last();
    };
    for (const QString& rawLine : TextDatei::splitLines(text)) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            current = sectionNamed(line.mid(1, line.size() - 2).trimmed());
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        // Keys before any section header belong to the default section.
        if (!current)
            current = sectionNamed(StdSection);
        const QString key = line.left(eq).trimmed();
        const QString value = unquote(line.mid(eq + 1).trimmed());
        bool replaced = false;
        for (Entry& e : current->entries) {
            if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
                e.value = value;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            current->entries.append(Entry{key, value});
    }
}

QString SettingsStore::toText() const
{
    refresh();
    return render();
}

// Sections come in list order, separated by one empty line, with CRLF line ends; key "[a" with
// value "b]" becomes [a="b]".
QString SettingsStore::render() const
{
    QString text;
    for (const Section& s : m_sections) {
        if (!text.isEmpty())
            text += QLatin1String("\r\n");
        text += QLatin1Char('[') + s.name + QLatin1String("]\r\n");
        for (const Entry& e : s.entries) {
            // "[a=b]" would read back as a section header; the quotes keep it a key.
            const bool alsKopf = e.key.startsWith(QLatin1Char('[')) && e.value.endsWith(QLatin1Char(']'));
            text += e.key + QLatin1Char('=') + (needsQuotes(e.value) || alsKopf ? quote(e.value) : e.value) +
                    QLatin1String("\r\n");
        }
    }
    return text;
}

// RemoveSection drops every section matching without case; Remove on an absent section or key
// changes nothing; Set overwrites the first matching key in place or appends it, creating the
// section at the end when needed.
void SettingsStore::apply(const Change& change) const
{
    if (change.kind == Change::Kind::RemoveSection) {
        m_sections.removeIf([&](const Section& s) { return sameName(s.name, change.section); });
        return;
    }
    Section* section = nullptr;
    for (Section& s : m_sections) {
        if (sameName(s.name, change.section)) {
            section = &s;
            break;
        }
    }
    if (change.kind == Change::Kind::Remove) {
        if (section)
            section->entries.removeIf([&](const Entry& e) { return sameName(e.key, change.key); });
        return;
    }
    if (!section) {
        m_sections.append(Section{change.section, {}});
        section = &m_sections.last();
    }
    for (Entry& e : section->entries) {
        if (sameName(e.key, change.key)) {
            e.value = change.value;
            return;
        }
    }
    section->entries.append(Entry{change.key, change.value});
}

void SettingsStore::record(Change change)
{
    // A later change of the same key (or a removal of its section) makes an earlier
    // pending one pointless; dropping it keeps the list short across failing writes.
    m_pending.removeIf([&](const Change& old) {
        if (!sameName(old.section, change.section))
            return false;
        return change.kind == Change::Kind::RemoveSection ||
               (old.kind != Change::Kind::RemoveSection && sameName(old.key, change.key));
    });
    apply(change);
    m_pending.append(std::move(change));
}

bool SettingsStore::store()
{
    // Inside a batch nothing is written; true comes back and the real result comes from the
    // outermost commit.
    if (m_batchDepth > 0) {
        m_batchDirty = true;
        return true;
    }
    QString error;
    if (!writeMerged(error)) {
        // One message per run of failures; a window saving 80 properties shows one box.
        if (!m_lastWriteFailed && m_failureReport)
            m_failureReport(Result::failure(TextDatei::writeErrorText(m_fileName, error)));
        // The flag stays set until a write succeeds, which limits the report to the first failure
        // of a run.
        m_lastWriteFailed = true;
        return false;
    }
    m_lastWriteFailed = false;
    return true;
}

// The lock lives until return, so read, merge and write form one step against other instances. An
// unreadable file stops the write so its other sections are not lost; bytes that differ from those
// last seen get our pending changes replayed on them before the whole text is written as UTF-8.
bool SettingsStore::writeMerged(QString& error)
{
    if (m_fileName.isEmpty())
        return false;
    std::optional<FolderLock> lock;
    if (!TextDatei::lockFolderOf(m_fileName, lock, &error))
        return false;
    // Under the lock the file is what the other writers left; compared by content, as
    // time stamps on shared folders can be too coarse to show a change.
    const FileStamp before = stamp();
    QByteArray bytes;
    if (TextDatei::readBytes(m_fileName, bytes, &error) == TextDatei::ReadStatus::Unreadable) {
        error = QStringLiteral("Die Datei kann nicht gelesen werden: ") + error +
                QStringLiteral(
                    ". Damit die übrigen Einstellungen erhalten bleiben, wird sie nicht überschrieben.");
        return false;
    }
    if (!m_loaded || bytes != m_fileBytes) {
        rebuild(bytes);
        m_stamp = before;
        m_loaded = true;
    }
    const QByteArray out = render().toUtf8();
    if (!TextDatei::writeBytes(m_fileName, out, &error))
        return false;
    // The file now holds every pending change, and the new bytes and stamp make the next refresh
    // skip rereading our own write.
    m_pending.clear();
    m_fileBytes = out;
    m_stamp = stamp();
    return true;
}

const SettingsStore::Section* SettingsStore::findSection(const QString& name) const
{
    for (const Section& s : m_sections) {
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    }
    return nullptr;
}

SettingsStore::Section* SettingsStore::findSection(const QString& name)
{
    return const_cast<Section*>(std::as_const(*this).findSection(name));
}

// Refreshes first, so value, contains, boolValue and intValue see another program's latest write
// plus our pending changes.
const SettingsStore::Entry* SettingsStore::findEntry(const QString& section, const QString& key) const
{
    refresh();
    const Section* s = findSection(section);
    if (!s)
        return nullptr;
    for (const Entry& e : s->entries) {
        if (e.key.compare(key, Qt::CaseInsensitive) == 0)
            return &e;
    }
    return nullptr;
}

QString SettingsStore::value(const QString& section, const QString& key, const QString& defaultValue) const
{
    const Entry* e = findEntry(section, key);
    return e ? e->value : defaultValue;
}

bool SettingsStore::contains(const QString& section, const QString& key) const
{
    return findEntry(section, key) != nullptr;
}

bool SettingsStore::boolValue(const QString& section, const QString& key, bool defaultValue) const
{
    const Entry* e = findEntry(section, key);
    return e ? parseBool(e->value).value_or(defaultValue) : defaultValue;
}

int SettingsStore::intValue(const QString& section, const QString& key, int defaultValue) const
{
    const Entry* e = findEntry(section, key);
    if (!e)
        return defaultValue;
    bool ok = false;
    // Base 10 after trimming: " 42 " gives 42, while "0x10", "4.5" or a number beyond int range
    // gives the default.
    const int v = e->value.trimmed().toInt(&ok, 10);
    return ok ? v : defaultValue;
}

bool SettingsStore::setValue(const QString& section, const QString& key, const QString& value)
{
    refresh();
    record(Change{Change::Kind::Set, section, key, value});
    return store();
}

bool SettingsStore::setBool(const QString& section, const QString& key, bool value)
{
    return setValue(section, key, value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
}

bool SettingsStore::setInt(const QString& section, const QString& key, int value)
{
    return setValue(section, key, QString::number(value));
}

bool SettingsStore::remove(const QString& section, const QString& key)
{
    // An absent key, checked after a refresh, needs no write, so true comes back without touching
    // the file.
    if (!contains(section, key))
        return true;
    record(Change{Change::Kind::Remove, section, key, {}});
    return store();
}

bool SettingsStore::removeSection(const QString& section)
{
    refresh();
    if (!findSection(section))
        return true;
    record(Change{Change::Kind::RemoveSection, section, {}, {}});
    return store();
}

QStringList SettingsStore::sections() const
{
    refresh();
    QStringList names;
    for (const Section& s : m_sections)
        names.append(s.name);
    return names;
}

QStringList SettingsStore::keys(const QString& section) const
{
    refresh();
    QStringList names;
    if (const Section* s = findSection(section)) {
        for (const Entry& e : s->entries)
            names.append(e.key);
    }
    return names;
}

std::optional<SettingsStore::Geometry> SettingsStore::geometry(const QString& window) const
{
    // Width and Height must both exist and be positive; Left, Top and WindowState default to 0.
    // Example: Width=800 with Height=0 gives nullopt.
    if (!contains(window, QStringLiteral("Width")) || !contains(window, QStringLiteral("Height")))
        return std::nullopt;
    Geometry g;
    g.rect =
        QRect(intValue(window, QStringLiteral("Left"), 0), intValue(window, QStringLiteral("Top"), 0),
              intValue(window, QStringLiteral("Width"), 0), intValue(window, QStringLiteral("Height"), 0));
    g.state = intValue(window, QStringLiteral("WindowState"), 0);
    if (g.rect.width() <= 0 || g.rect.height() <= 0)
        return std::nullopt;
    return g;
}

bool SettingsStore::setGeometry(const QString& window, const Geometry& geometry)
{
    // Inside the batch the five setters only record and return true; commit returns whether the
    // one combined write succeeded.
    Batch batch(*this);
    setInt(window, QStringLiteral("Left"), geometry.rect.left());
    setInt(window, QStringLiteral("Top"), geometry.rect.top());
    setInt(window, QStringLiteral("Width"), geometry.rect.width());
    setInt(window, QStringLiteral("Height"), geometry.rect.height());
    setInt(window, QStringLiteral("WindowState"), geometry.state);
    return batch.commit();
}

SettingsStore::Batch::Batch(SettingsStore& store) : m_store(store)
{
    // Refreshing before the depth rises lets the batch's changes land on the file's current
    // contents; nested batches only count up.
    m_store.refresh();
    ++m_store.m_batchDepth;
}

SettingsStore::Batch::~Batch()
{
    commit();
}

// A second call, such as the destructor after an explicit commit, only reports whether the last
// write failed. Only the outermost batch writes, and only when a change was recorded; an inner
// commit returns true and leaves the dirty mark for the outer one.
bool SettingsStore::Batch::commit()
{
    if (m_done)
        return !m_store.m_lastWriteFailed;
    m_done = true;
    if (--m_store.m_batchDepth > 0 || !m_store.m_batchDirty)
        return true;
    m_store.m_batchDirty = false;
    return m_store.store();
}

} // namespace tirsanel
