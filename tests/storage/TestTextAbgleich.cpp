/*
 * Tests TextAbgleichen, a three-way merge of the to-do note's lines: the common base, the local
 * edit and the version on disk. Each data row gives the three lists, whether the changes can be
 * joined, and the merged list expected; when changes overlap the function returns no value. The
 * rows show which edit combinations join and which must be refused.
 */
#include "storage/TextAbgleich.h"

#include <QTest>

using namespace tirsanel;

// Two versions of the to-do note that started from one: the one being typed here and
// the one another program wrote meanwhile.
class TestTextAbgleich : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void merge_data()
    {
        QTest::addColumn<QStringList>("basis");
        QTest::addColumn<QStringList>("lokal");
        QTest::addColumn<QStringList>("platte");
        QTest::addColumn<bool>("vereinbar");
        QTest::addColumn<QStringList>("ergebnis");
        // The shared base used by every row except the last.
        const QStringList b{"Milch", "Brot", "Äpfel", "Post holen", "Reifen wechseln"};
        QTest::newRow("only outside")
            << b << b << QStringList{"Milch", "Brot"} << true << QStringList{"Milch", "Brot"};
        QTest::newRow("only here") << b << QStringList{"Milch"} << b << true << QStringList{"Milch"};
        QTest::newRow("both the same") << b << QStringList{"Milch", "Käse"} << QStringList{"Milch", "Käse"}
                                       << true << QStringList{"Milch", "Käse"};
        // Changes at opposite ends of the note are joined: the removal from disk and the addition
        // from here both survive.
        QTest::newRow("line added here, another removed there")
            << b << QStringList{"Milch", "Brot", "Äpfel", "Post holen", "Reifen wechseln", "Zahnarzt"}
            << QStringList{"Brot", "Äpfel", "Post holen", "Reifen wechseln"} << true
            << QStringList{"Brot", "Äpfel", "Post holen", "Reifen wechseln", "Zahnarzt"};
        QTest::newRow("different lines changed")
            << b << QStringList{"Milch (2 l)", "Brot", "Äpfel", "Post holen", "Reifen wechseln"}
            << QStringList{"Milch", "Brot", "Äpfel", "Post holen", "Winterreifen"} << true
            << QStringList{"Milch (2 l)", "Brot", "Äpfel", "Post holen", "Winterreifen"};
        // Replacing two neighbouring lines on different sides still merges.
        QTest::newRow("neighbouring lines changed")
            << b << QStringList{"Milch (2 l)", "Brot", "Äpfel", "Post holen", "Reifen wechseln"}
            << QStringList{"Milch", "Vollkornbrot", "Äpfel", "Post holen", "Reifen wechseln"} << true
            << QStringList{"Milch (2 l)", "Vollkornbrot", "Äpfel", "Post holen", "Reifen wechseln"};
        // An insertion right beside a line the other side replaced is refused.
        QTest::newRow("line inserted beside a changed one")
            << b << QStringList{"Milch", "Brot", "Butter", "Äpfel", "Post holen", "Reifen wechseln"}
            << QStringList{"Milch", "Brötchen", "Äpfel", "Post holen", "Reifen wechseln"} << false
            << QStringList{};
        QTest::newRow("same line changed differently")
            << b << QStringList{"Milch", "Vollkornbrot", "Äpfel", "Post holen", "Reifen wechseln"}
            << QStringList{"Milch", "Brötchen", "Äpfel", "Post holen", "Reifen wechseln"} << false
            << QStringList{};
        // Two different additions at the same place are refused even though neither removes
        // anything.
        QTest::newRow("both added at the end")
            << b << b + QStringList{"Kino"} << b + QStringList{"Theater"} << false << QStringList{};
        // With an empty base both sides count as additions at one place, so differing contents
        // conflict.
        QTest::newRow("empty base") << QStringList{} << QStringList{"hier"} << QStringList{"dort"} << false
                                    << QStringList{};
    }

    void merge()
    {
        QFETCH(QStringList, basis);
        QFETCH(QStringList, lokal);
        QFETCH(QStringList, platte);
        QFETCH(bool, vereinbar);
        QFETCH(QStringList, ergebnis);
        const std::optional<QStringList> r = TextAbgleichen(basis, lokal, platte);
        QCOMPARE(r.has_value(), vereinbar);
        // The merged list is compared only when a merge was possible.
        if (r)
            QCOMPARE(*r, ergebnis);
    }
};

QTEST_GUILESS_MAIN(TestTextAbgleich)
#include "TestTextAbgleich.moc"
