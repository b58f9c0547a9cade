#pragma once

#include "storage/KategorieEintrag.h"
#include "storage/TextDatei.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace tirsanel {

// The 16 custom colours of the colour dialog; an empty slot is no colour.
using EigeneFarben = std::array<std::optional<quint32>, 16>;

// The small text files of the data folder beside the entry store: to-do note, the
// user's help notes, day notes, categories and custom colours.
//
// Only a missing file counts as missing. A file that is there but cannot be read (a
// folder of that name, no permission, an I/O error) is reported and then never written
// or deleted by this object until a later read of it succeeds: what the program holds
// in its place is not the user's content, so writing it would destroy that content.
// Every write holds the data folder's lock and replaces the file atomically.
//
// Nothing here shows a message: a save hands back its Result, a load adds what the
// user is to be told to `told` (a caller that only wants the content passes none).
class SideFiles
{
public:
    explicit SideFiles(const QString& dataFolder); // folder with trailing separator

    const QString& dataFolder() const { return m_dataFolder; }
    QString path(const QString& fileName) const { return m_dataFolder + fileName; }

    // --- to-do note "Todo.txt" ---
    // A missing note is re-created with the line "-Notizen-" and the user is told.
    // Nothing when the file is there but unreadable: the user is told and it is left alone.
    std::optional<QStringList> loadTodo(Result* told = nullptr) const;
    Result saveTodo(const QStringList& lines) const;

    // --- "MeineHilfe.txt" (empty list when missing or unreadable; the latter is reported) ---
    QStringList loadMeineHilfe(Result* told = nullptr) const;
    Result saveMeineHilfe(const QStringList& lines) const;

    // --- day notes "yyyy-mm-dd.txt" ---
    static QString notizName(const QDate& day); // "yyyy-mm-dd"
    QString notizPfad(const QString& name) const;
    bool notizVorhanden(const QString& name) const;
    // Reads a note without telling the user; `reason` explains an unreadable one.
    TextDatei::ReadStatus notizLesen(const QString& name, QStringList& lines,
                                     QString* reason = nullptr) const;
    // False when the day has no note or it cannot be read.
    bool loadNotiz(const QString& name, QStringList& lines) const;
    // A note without any line is deleted; a note of empty lines is kept.
    Result saveNotiz(const QString& name, const QStringList& lines) const;
    // Names without folder of all "*.txt" files of the data folder, sorted.
    QStringList Notizdateien() const;

    // --- "Kategorien.dat" / "KategorienFarben.dat" ---
    static QList<KategorieEintrag> standardKategorien();
    static qint32 standardFarbe(qsizetype index); // colour of category index+1 without colour file
    // Nothing when "Kategorien.dat" is missing: the built-in list stays.
    std::optional<QList<KategorieEintrag>> loadKategorien(Result* told = nullptr) const;
    Result saveKategorien(const QList<KategorieEintrag>& kategorien) const;

    // --- "Farben.ini" ---
    struct FarbenDatei
    {
        EigeneFarben farben;
        QString text; // text as read, to write back only after a change
        bool vorhanden = false;
    };
    static QString farbenText(const EigeneFarben& farben);
    static EigeneFarben parseFarben(const QStringList& lines);
    FarbenDatei loadFarben(Result* told = nullptr) const;
    // Writes when the colours' text differs from `gelesenerText`; updates it on success.
    Result saveFarbenIfChanged(const EigeneFarben& farben, QString& gelesenerText) const;

    // Whether the last read of the file failed although it is there; such a file is
    // not written.
    bool unlesbar(const QString& fileName) const { return m_unlesbar.contains(path(fileName)); }

private:
    TextDatei::ReadStatus lesen(const QString& file, QStringList& lines, QString* reason) const;
    TextDatei::ReadStatus lesenOderMelden(const QString& file, QStringList& lines, const QString& folge,
                                          Result* told) const;
    Result darfSchreiben(const QString& file) const;
    Result schreiben(const QString& file, const QStringList& lines) const;

    QString m_dataFolder;
    // Paths whose last read failed, although something stands there.
    mutable QSet<QString> m_unlesbar;
};

// File names of the data folder.
namespace DateiNamen {
inline const QString Todo = QStringLiteral("Todo.txt");
inline const QString MeineHilfe = QStringLiteral("MeineHilfe.txt");
inline const QString Kategorien = QStringLiteral("Kategorien.dat");
inline const QString KategorienFarben = QStringLiteral("KategorienFarben.dat");
inline const QString Farben = QStringLiteral("Farben.ini");
inline const QString Einstellungen = QStringLiteral("settings41.ini");
inline const QString EinstellungenVorlage = QStringLiteral("settings.def");
inline const QString Datenpfad = QStringLiteral("datapath.dat");
} // namespace DateiNamen

} // namespace tirsanel
