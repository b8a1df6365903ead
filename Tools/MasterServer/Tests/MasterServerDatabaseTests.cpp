// The host tables: rows owned by the connection that registered them, bounded by the limits.
#include "Tools/MasterServer/MasterServerDatabase.h"

#include <gtest/gtest.h>

using NetKit::Cell;

namespace
{
// The cells are a deliberate mix: the name, port and IP address have the types their columns take,
// the comment is a number where text is wanted, and the last names no column of the table.
NetKit::DatabaseRowUpdate Registration(const std::string& gameType, const std::string& name)
{
    NetKit::DatabaseRowUpdate update;
    update.version[0] = 2;
    update.table = gameType;
    update.cells = {{"Game name", Cell::Text(name)},
                    {"Port", Cell::Number(25000)},
                    {"IP address", Cell::Binary({'1', 0})},
                    {"Comment", Cell::Number(5)},
                    {"Unknown", Cell::Number(1)}};
    return update;
}

const NetKit::SystemAddress kHostA{0x7F000001, 4000};
const NetKit::SystemAddress kHostB{0x7F000001, 4001};
} // namespace

TEST(MasterServerDatabase, RowsCarryTheRegisteredCellsAndWhatTheServerSees)
{
    MasterServerDatabase database{MasterServerLimits()};
    uint32_t rowID = 0;
    ASSERT_EQ(database.UpdateRow(kHostA, 77, Registration("race", "One"), 3.0, rowID),
              MasterServerDatabase::UpdateResult::Added);
    NetKit::DatabaseTable table = database.Query("race");
    ASSERT_EQ(table.columns.size(), 13u);
    ASSERT_EQ(table.rows.size(), 1u);
    const std::vector<Cell>& cells = table.rows[0].cells;
    EXPECT_EQ(table.rows[0].rowID, rowID);
    // The first two columns come from the sender's address and not from its cells: column 1 holds
    // the connection's port 4000, while the registered 25000 lands in column 10.
    EXPECT_EQ(cells[0], Cell::Text("127.0.0.1"));
    EXPECT_EQ(cells[1], Cell::Number(4000));
    EXPECT_EQ(cells[3], Cell::Text("2.0.0"));
    EXPECT_EQ(cells[5], Cell::Text("One"));
    EXPECT_EQ(cells[9], Cell::Binary({'1', 0}));
    EXPECT_EQ(cells[10], Cell::Number(25000));
    EXPECT_FALSE(cells[11].hasValue) << "a cell of the wrong type is not taken";
    EXPECT_EQ(cells[12], Cell::Text("77"));
    EXPECT_TRUE(database.Query("other").rows.empty());

    // The owner updates its row by ID; another connection naming that ID gets a row of its own.
    NetKit::DatabaseRowUpdate update = Registration("race", "Renamed");
    update.hasRowID = true;
    update.rowID = rowID;
    uint32_t updated = 0;
    EXPECT_EQ(database.UpdateRow(kHostA, 77, update, 4.0, updated), MasterServerDatabase::UpdateResult::Updated);
    EXPECT_EQ(updated, rowID);
    EXPECT_EQ(database.Query("race").rows[0].cells[5], Cell::Text("Renamed"));
    uint32_t other = 0;
    // The update still carries the row ID of the first host, so Added here shows that knowing an
    // ID is not enough to overwrite the row.
    EXPECT_EQ(database.UpdateRow(kHostB, 78, update, 4.0, other), MasterServerDatabase::UpdateResult::Added);
    EXPECT_NE(other, rowID);

    EXPECT_FALSE(database.RemoveRow(kHostB, "race", rowID)) << "only the owner removes its row";
    EXPECT_TRUE(database.RemoveRow(kHostA, "race", rowID));
    // The second host's row goes by owner, without naming table or ID; the game type count of 0
    // then shows that a table left without rows is removed as well.
    database.RemoveOwner(kHostB);
    EXPECT_EQ(database.GetRowCount(), 0u);
    EXPECT_EQ(database.GetGameTypeCount(), 0u);
}

TEST(MasterServerDatabase, LimitsRefuseNewRows)
{
    MasterServerLimits limits;
    limits.maxGameTypes = 2;
    limits.maxHostsPerGameType = 2;
    limits.maxRowsPerOwner = 2;
    MasterServerDatabase database{limits};
    using Result = MasterServerDatabase::UpdateResult;
    // The steps share one database, so their order matters. The first host fills its own limit
    // with one row in "a" and one in "b", and its third is refused although "a" has room. The
    // second host's "c" would be a third game type, but its row in "a" fits and brings that table
    // to two hosts, which leaves the last sender facing a full one.
    struct Step
    {
        NetKit::SystemAddress owner;
        const char* gameType;
        Result expected;
    } steps[] = {
        {kHostA, "", Result::NoGameType},
        {kHostA, "a", Result::Added},
        {kHostA, "b", Result::Added},
        {kHostA, "a", Result::OwnerLimitReached},
        {kHostB, "c", Result::TooManyGameTypes},
        {kHostB, "a", Result::Added},
        {NetKit::SystemAddress{1, 1}, "a", Result::GameTypeFull},
    };
    for (const Step& step : steps)
    {
        uint32_t rowID = 0;
        EXPECT_EQ(database.UpdateRow(step.owner, 1, Registration(step.gameType, "n"), 0, rowID), step.expected)
            << step.gameType;
    }
    // Three steps expect Added, so a refused step that still left a row behind would show here.
    EXPECT_EQ(database.GetRowCount(), 3u);
}
