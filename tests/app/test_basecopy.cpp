// vyntool base copy between an SQLite file and a PostgreSQL server, both ways,
// run as the program it is.

#include "app/configdatabase.h"
#include "apptesting.h"
#include "enginetesting.h"
#include "tests/cli/toolrun.h"
#include "tests/common/dbffixture.h"

using namespace vyn;
using namespace vyn::test;

namespace {

class BaseCopy : public EngineTest
{
protected:
    static ToolRun copy(const QString& from, const QString& to)
    {
        return vyntool({QStringLiteral("base"), QStringLiteral("copy"), QStringLiteral("--from"),
                        from, QStringLiteral("--to"), to});
    }
    // Every row by ID with all its values, as the program reads them.
    static std::map<qint64, StoredRow> rows(const QString& base)
    {
        ConfigDatabase db;
        EXPECT_TRUE(db.Connect(base)) << db.lastError().toStdString();
        std::map<qint64, StoredRow> out;
        for (qint64 id : db.ids())
            out[id] = *db.readRow(id);
        return out;
    }
    static void expectSameRows(const std::map<qint64, StoredRow>& a,
                               const std::map<qint64, StoredRow>& b)
    {
        ASSERT_EQ(a.size(), b.size());
        for (const auto& [id, row] : a) {
            ASSERT_TRUE(b.count(id)) << id;
            for (const ColumnSpec& c : vynBaseColumns())
                EXPECT_EQ(row.value(c.name), b.at(id).value(c.name)) << id << " " << c.name.toStdString();
        }
    }
};
INSTANTIATE_TEST_SUITE_P(Engines, BaseCopy, ::testing::Values(SqlEngine::Postgres), engineName);

} // namespace

TEST_P(BaseCopy, EveryRowMovesBothWaysWithItsIdAndDatesAndASecondRunAddsNothing)
{
    const QString file = tempPath(QStringLiteral("file.sqlite"));
    {
        ConfigDatabase db;
        ASSERT_TRUE(db.Connect(file));
        StoredRow full = listRow(QStringLiteral("00120001"), QDate(2015, 6, 1), QStringLiteral("Ж"));
        full.setValue(QStringLiteral("PITVYN"), true);
        full.setValue(QStringLiteral("DSTART"), 20.5);
        full.setValue(QStringLiteral("DEVICESOFT"), QDateTime(QDate(2010, 1, 2), QTime(13, 14, 15)));
        StoredRow noSerial;
        noSerial.setValue(QStringLiteral("DATE"), QDate(2016, 1, 1));
        ASSERT_TRUE(db.appendRows({full, listRow(QStringLiteral("gone"), QDate(2015, 1, 1)),
                                   listRow(QStringLiteral("00120003"), QDate(2014, 1, 1)), noSerial})
                        .ok);
        ASSERT_TRUE(db.deleteRow(2)); // IDs with a gap: 1, 3, 4
    }
    const auto original = rows(file);
    ASSERT_EQ(original.size(), 3u);

    const ToolRun first = copy(file, base());
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_EQ(first.out.trimmed(), QStringLiteral("Скопировано строк: 3, пропущено: 0, под новым ID: 0"));
    expectSameRows(original, rows(base()));

    const ToolRun second = copy(file, base());
    ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
    EXPECT_EQ(second.out.trimmed(), QStringLiteral("Скопировано строк: 0, пропущено: 3, под новым ID: 0"));
    EXPECT_EQ(rows(base()).size(), 3u);

    // The server's next own row comes after the copied IDs.
    {
        ConfigDatabase db;
        ASSERT_TRUE(db.Connect(base()));
        const auto added = db.appendRows({listRow(QStringLiteral("00120005"), QDate(2020, 1, 1))});
        ASSERT_TRUE(added.ok) << added.error.toStdString();
        EXPECT_EQ(added.id, 5);
    }
    // A row of another file whose ID the server has for another serial: a new ID.
    const QString other = tempPath(QStringLiteral("other.sqlite"));
    {
        ConfigDatabase db;
        ASSERT_TRUE(db.Connect(other));
        ASSERT_TRUE(db.appendRows({listRow(QStringLiteral("00990001"), QDate(2021, 1, 1))}).ok);
    }
    const ToolRun renumbered = copy(other, base());
    ASSERT_EQ(renumbered.exitCode, 0) << renumbered.err.toStdString();
    EXPECT_EQ(renumbered.out.trimmed(), QStringLiteral("Скопировано строк: 1, пропущено: 0, под новым ID: 1"));

    // And back into a new file: all five, IDs kept.
    const QString back = tempPath(QStringLiteral("back.sqlite"));
    const ToolRun home = copy(base(), back);
    ASSERT_EQ(home.exitCode, 0) << home.err.toStdString();
    EXPECT_EQ(home.out.trimmed(), QStringLiteral("Скопировано строк: 5, пропущено: 0, под новым ID: 0"));
    const auto server = rows(base());
    expectSameRows(server, rows(back));
    EXPECT_EQ(server.rbegin()->first, 6);
}

TEST_P(BaseCopy, WrongArgumentsAndUnreachableDatabasesChangeNothing)
{
    const QString file = tempPath(QStringLiteral("file.sqlite"));
    {
        ConfigDatabase db;
        ASSERT_TRUE(db.Connect(file));
        ASSERT_TRUE(db.appendRows({listRow(QStringLiteral("00120001"), QDate(2015, 6, 1))}).ok);
    }
    const QByteArray bytes = readAll(file);
    struct Case
    {
        const char* what;
        QStringList args;
        int exitCode;
    };
    const QString nowhere = QStringLiteral("postgresql://tester@127.0.0.1:1/nothing");
    const Case cases[] = {
        {"no --to", {QStringLiteral("base"), QStringLiteral("copy"), QStringLiteral("--from"), file}, 2},
        {"no --from", {QStringLiteral("base"), QStringLiteral("copy"), QStringLiteral("--to"), file}, 2},
        {"no server", {QStringLiteral("base"), QStringLiteral("copy"), QStringLiteral("--from"), file,
                       QStringLiteral("--to"), nowhere}, 1},
        {"from no server", {QStringLiteral("base"), QStringLiteral("copy"), QStringLiteral("--from"),
                            nowhere, QStringLiteral("--to"), file}, 1},
        {"onto itself", {QStringLiteral("base"), QStringLiteral("copy"), QStringLiteral("--from"),
                         file, QStringLiteral("--to"), file}, 1},
        {"a password in the URI",
         {QStringLiteral("base"), QStringLiteral("copy"), QStringLiteral("--from"), file,
          QStringLiteral("--to"), QStringLiteral("postgresql://tester:secret@127.0.0.1/x")}, 1},
    };
    for (const Case& c : cases) {
        const ToolRun run = vyntool(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.what << run.err.toStdString();
        EXPECT_FALSE(run.err.isEmpty()) << c.what;
        EXPECT_EQ(readAll(file), bytes) << c.what;
    }
    EXPECT_EQ(rows(base()).size(), 0u);
}

// The older table's import through vyntool into a server's database: serial
// numbers stored already are skipped, Latin letters without regard to case only.
TEST_P(BaseCopy, ImportOfAnOlderTableIntoTheServer)
{
    seed({listRow(QStringLiteral("AB01"), QDate(2015, 6, 1)),
          listRow(QStringLiteral("ЖЖ01"), QDate(2015, 6, 1))});
    const QString table = tempPath(QStringLiteral("Sub.dbf"));
    ASSERT_TRUE(writeDbf(table, 0xC9, {{"SNUM", 'C', 20}, {"CXEMA", 'C', 3}, {"T", 'C', 50}},
                         {{QStringLiteral("ab01"), QStringLiteral("36"), QStringLiteral("1|1|||")},
                          {QStringLiteral("жж01"), QStringLiteral("36"), QStringLiteral("1|1|||")},
                          {QStringLiteral("102"), QStringLiteral("40"), QStringLiteral("1|1|||")}}));
    const auto import = [&] {
        const ToolRun run = vyntool({QStringLiteral("import"), table, QStringLiteral("--db"), base(),
                                     QStringLiteral("--json")});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        return run.out.trimmed();
    };
    EXPECT_EQ(import(), QStringLiteral("{\"added\":2,\"columnFailures\":0,\"skipped\":1}"));
    EXPECT_EQ(import(), QStringLiteral("{\"added\":0,\"columnFailures\":0,\"skipped\":3}"));
    QStringList serials;
    for (const auto& [id, row] : rows(base()))
        serials << row.value(QStringLiteral("SNUM")).toString();
    serials.sort();
    EXPECT_EQ(serials, (QStringList{"102", "AB01", "ЖЖ01", "жж01"}));
}
