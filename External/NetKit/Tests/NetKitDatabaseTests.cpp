// The remote database's requests and tables against their bytes, and readers that refuse
// streams that are cut short or claim more than they hold.
#include "External/NetKit/NetKitDatabase.h"
#include "External/NetKit/NetKitMessageIds.h"

#include <gtest/gtest.h>

using namespace NetKit;

namespace
{
// The second row puts a cell without a value beside an empty text and an empty binary, so a reader
// that confuses absent with empty is caught. The zero bytes in the first row's binary show that
// its length is stored and not found by a terminator.
DatabaseTable SampleTable()
{
    DatabaseTable table;
    table.columns = {{"NAT", CellType::Numeric}, {"Game name", CellType::Text}, {"IP address", CellType::Binary}};
    table.rows = {{7, {Cell::Number(1), Cell::Text("Arena"), Cell::Binary({'1', '0', 0, 0})}},
                  {9, {Cell(), Cell::Text(""), Cell::Binary({})}}};
    return table;
}

// Writes the message, checks its ID and reads it back from after the ID.
template<class Message>
Message RoundTrip(const Message& message, void (*write)(BitStream&, const Message&), bool (*read)(BitStream&, Message&),
                  uint8_t id)
{
    // Reading uses a second stream over the same bytes, so nothing but the bytes passes from
    // writer to reader. The readers expect the ID to be consumed already, hence the skipped byte.
    BitStream written;
    write(written, message);
    EXPECT_EQ(written.GetData()[0], id);
    BitStream stream(written.GetData(), written.GetNumberOfBytesUsed());
    stream.IgnoreBytes(1);
    Message result;
    EXPECT_TRUE(read(stream, result));
    return result;
}
} // namespace

TEST(NetKitDatabase, RequestsRoundTripWithTheirIDs)
{
    DatabaseRowUpdate update;
    update.version[0] = 2;
    update.table = "racing";
    update.hasRowID = true;
    // Four different bytes, so a wrong byte order in the row ID would show.
    update.rowID = 0x01020304;
    update.cells = {{"Port", Cell::Number(25000)}, {"Comment", Cell::Text("hi")}};
    DatabaseRowUpdate read = RoundTrip(update, &WriteDatabaseRowUpdate, &ReadDatabaseRowUpdate, kIdDatabaseUpdateRow);
    EXPECT_EQ(read.version[0], 2);
    EXPECT_EQ(read.table, "racing");
    EXPECT_TRUE(read.hasRowID);
    EXPECT_EQ(read.rowID, 0x01020304u);
    ASSERT_EQ(read.cells.size(), 2u);
    EXPECT_EQ(read.cells[0].columnName, "Port");
    EXPECT_EQ(read.cells[0].cell, Cell::Number(25000));
    EXPECT_EQ(read.cells[1].cell, Cell::Text("hi"));

    DatabaseQuery query;
    // A name over the limit is shortened and the request still goes through, so the round trip
    // returns kMaxTableNameLength letters and not 100.
    query.table = std::string(100, 't'); // cut to the limit
    EXPECT_EQ(RoundTrip(query, &WriteDatabaseQuery, &ReadDatabaseQuery, kIdDatabaseQuery).table,
              std::string(kMaxTableNameLength, 't'));
    DatabaseRowRemoval removal{"racing", "", 12};
    EXPECT_EQ(RoundTrip(removal, &WriteDatabaseRowRemoval, &ReadDatabaseRowRemoval, kIdDatabaseRemoveRow).rowID, 12u);
}

TEST(NetKitDatabase, TablesRoundTripAndEveryCutIsRefused)
{
    BitStream written;
    WriteDatabaseTable(written, SampleTable());
    BitStream stream(written.GetData(), written.GetNumberOfBytesUsed());
    DatabaseTable read;
    ASSERT_TRUE(ReadDatabaseTable(stream, read));
    ASSERT_EQ(read.rows.size(), 2u);
    EXPECT_EQ(read.columns[1].name, "Game name");
    EXPECT_EQ(read.rows[0].cells, SampleTable().rows[0].cells);
    // A missing value must come back as missing, while the empty text beside it must come back as
    // a value.
    EXPECT_FALSE(read.rows[1].cells[0].hasValue);
    EXPECT_EQ(read.rows[1].cells[1], Cell::Text(""));

    // Tries each proper prefix of the encoding, from no bytes to one byte short. A reader that
    // accepted one of them would pass off a partial table as complete.
    for (uint32_t length = 0; length < written.GetNumberOfBytesUsed(); ++length)
    {
        BitStream cut(written.GetData(), length);
        DatabaseTable partial;
        EXPECT_FALSE(ReadDatabaseTable(cut, partial)) << length;
    }
}

TEST(NetKitDatabase, HostileCountsAreRefused)
{
    // The bytes are written by hand because the writer wouldn't produce them. The second case has
    // a complete row count after column type 9, so the type is the one thing to refuse. The third
    // claims 0xFFFFFFFF rows with nothing behind them. In the last two a length of 0x1000, or
    // 4096, stands before one byte or none.
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"too many columns", {200}},
        {"unknown column type", {1, 0, 1, 'a', 9, 0, 0, 0, 0}},
        {"more rows than bytes", {0, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"text longer than its limit", {1, 0x10, 0x00, 'a'}},
        {"binary longer than the stream", {1, 0, 1, 'b', 2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0x00, 0x00, 0x10, 0x00}},
    };
    for (const Case& test : cases)
    {
        BitStream stream(test.bytes.data(), test.bytes.size());
        DatabaseTable table;
        EXPECT_FALSE(ReadDatabaseTable(stream, table)) << test.what;
    }
    DatabaseTable small = SampleTable();
    BitStream written;
    WriteDatabaseTable(written, small);
    BitStream stream(written.GetData(), written.GetNumberOfBytesUsed());
    DatabaseTable read;
    // The bytes are whole and hold two rows, so the refusal comes from the row limit of 1 passed
    // here.
    EXPECT_FALSE(ReadDatabaseTable(stream, read, 1)) << "more rows than the reader allows";
}
