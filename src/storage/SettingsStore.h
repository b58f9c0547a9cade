#pragma once

#include "platform/FileStamp.h"
#include "platform/Result.h"

#include <QDateTime>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tirsanel {

// The settings file "settings41.ini": an INI text with the default section "std" and
// one section per window ("Form1", "Form3", "TerminForm", ...), whose keys are property
// paths ("ShowR.Down", "CBDesign.Hint", "syncro.Interval").
//
// Every change is written to the file at once (whole-file atomic rewrite, UTF-8 without
// BOM); every read first reloads the file when another program or instance changed it.
// A write holds the lock of the folder that holds the file and merges: it re-reads the
// file when it changed since our last read or write and puts only this store's own
// changes on top, so two instances that each change a key both keep their change. A
// write that fails (lock not free, disk full, file unreadable) is reported; the change
// stays in memory, shows in every read and goes to the file with the next write.
// Section and key names compare case-insensitively and keep the case they were first
// written with. Values are stored as they are; a value with a line break, surrounding
// blanks or a leading double quote is written in double quotes with C escapes.
class SettingsStore
{
public:
    static inline const QString StdSection = QStringLiteral("std");

    SettingsStore() = default;
    explicit SettingsStore(const QString& fileName);

    void setFileName(const QString& fileName);
    const QString& fileName() const { return m_fileName; }

    // Gets the German message when the file cannot be written, once per run of failed
    // writes (a window saving 80 properties tells one). The owner shows it; without one
    // only the setters' false tells of the failure.
    void setFailureReport(std::function<void(const Result&)> report) { m_failureReport = std::move(report); }

    QString value(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    bool contains(const QString& section, const QString& key) const;
    // True from "TRUE", "YES", "Y", false from "FALSE", "NO", "N" (any case); else the default.
    bool boolValue(const QString& section, const QString& key, bool defaultValue) const;
    int intValue(const QString& section, const QString& key, int defaultValue) const;

    // Each returns whether the file was written; failures are reported to the user.
    bool setValue(const QString& section, const QString& key, const QString& value);
    bool setBool(const QString& section, const QString& key, bool value);
    bool setInt(const QString& section, const QString& key, int value);
    bool remove(const QString& section, const QString& key);
    bool removeSection(const QString& section);

    QStringList sections() const;
    QStringList keys(const QString& section) const;

    // Window placement under the window's section: "Left", "Top", "Width", "Height" and
    // "WindowState" (0 normal, 1 minimised, 2 maximised).
    struct Geometry
    {
        QRect rect;
        int state = 0;
    };
    std::optional<Geometry> geometry(const QString& window) const;
    bool setGeometry(const QString& window, const Geometry& geometry);

    // Groups many writes (a window saving all its properties) into one rewrite.
    // Reads inside the group see the pending values.
    class Batch
    {
    public:
        explicit Batch(SettingsStore& store);
        ~Batch();
        bool commit(); // writes now; also done by the destructor
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        SettingsStore& m_store;
        bool m_done = false;
    };

    // The INI text as it would be written (for tests and diagnostics).
    QString toText() const;

private:
    struct Entry
    {
        QString key;
        QString value;
    };
    // One change of ours that is not in the file yet.
    struct Change
    {
        enum class Kind
        {
            Set,
            Remove,
            RemoveSection
        };
        Kind kind;
        QString section;
        QString key;
        QString value;
    };
    struct Section
    {
        QString name;
        QList<Entry> entries;
    };

    void refresh() const;
    void rebuild(const QByteArray& fileBytes) const;
    void parse(const QString& text) const;
    void apply(const Change& change) const;
    void record(Change change);
    QString render() const;
    FileStamp stamp() const;
    bool store();
    bool writeMerged(QString& error);
    const Section* findSection(const QString& name) const;
    Section* findSection(const QString& name);
    const Entry* findEntry(const QString& section, const QString& key) const;

    QString m_fileName;
    mutable QList<Section> m_sections;
    mutable FileStamp m_stamp;
    mutable QByteArray m_fileBytes; // the file as last read or written
    mutable bool m_loaded = false;
    QList<Change> m_pending;
    int m_batchDepth = 0;
    bool m_batchDirty = false;
    bool m_lastWriteFailed = false;
    std::function<void(const Result&)> m_failureReport;
};

} // namespace tirsanel
