/*
 * Checks that a statement reference returned by SyncDatabase::query stays bound to the same
 * working statement while one, twenty or a thousand further statements are prepared and run. It
 * also checks that asking again for the same text returns that very object.
 */
#include "syncd/SyncDatabase.h"

#include <QTemporaryDir>
#include <QVariant>
#include <QtTest>

using namespace tirsanel::syncd;

class TestSyncDatabase : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A statement handed out earlier stays usable however many are prepared after it
    // (the store of statements grows and rearranges itself meanwhile).
    void statementsStayValid_data()
    {
        QTest::addColumn<int>("later");
        QTest::newRow("one more") << 1;
        QTest::newRow("a few") << 20;
        QTest::newRow("many") << 1000;
    }
    void statementsStayValid()
    {
        QFETCH(int, later);
        QTemporaryDir dir;
        DatabaseTarget target;
        QString problem;
        QVERIFY(DatabaseTarget::parse(dir.filePath(QStringLiteral("q.sqlite")), target, problem));
        std::unique_ptr<SyncDatabase> db = SyncDatabase::open(target, problem);
        QVERIFY2(db, qPrintable(problem));
        // The placeholder is bound only after all later statements ran, so 41 + 1 = 42 shows the
        // early reference still works.
        QSqlQuery& first = db->query(QStringLiteral("SELECT ? + 1"));
        QSqlQuery* const address = &first;
        for (int i = 0; i < later; ++i) {
            QSqlQuery& q = db->query(QStringLiteral("SELECT %1").arg(i));
            QVERIFY(q.exec());
        }
        first.addBindValue(41);
        QVERIFY(first.exec());
        QVERIFY(first.next());
        QCOMPARE(first.value(0).toInt(), 42);
        // The same text must return the object at the same address, so statements are kept and
        // found again by their text.
        QCOMPARE(&db->query(QStringLiteral("SELECT ? + 1")), address);
    }
};

QTEST_GUILESS_MAIN(TestSyncDatabase)
#include "TestSyncDatabase.moc"
