#pragma once
// The kit's small remote database: tables of rows of typed cells that a database server keeps
// and peers query, update and remove rows of. This file holds the wire forms of the requests
// (kIdDatabaseQuery, kIdDatabaseUpdateRow, kIdDatabaseRemoveRow) and of the query's answer
// (kIdDatabaseQueryResult, a whole table). Every reader checks each length against its limit
// and against the bytes that remain, and fails rather than read past a stream.
//
// Layouts after the message ID (integers in network byte order; a text is a 16-bit length and
// that many bytes; a binary cell a 32-bit length and its bytes; a numeric cell an 8-byte IEEE
// double):
//   query:      3 version bytes, table name, password
//   update row: 3 version bytes, table name, password, 8-bit update mode, 8-bit row-ID flag,
//               32-bit row ID, 8-bit cell count, each cell: column name, 8-bit type, value
//   remove row: table name, password, 32-bit row ID
//   table:      8-bit column count, each column: name, 8-bit type; 32-bit row count, each row:
//               32-bit row ID, then for each column an 8-bit "has value" flag and the value
#include "NetKitBitStream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace NetKit
{
const size_t kMaxTableNameLength = 64;
const size_t kMaxColumnNameLength = 64;
const size_t kMaxDatabasePasswordLength = 64;
const size_t kMaxCellTextLength = 1024;
const size_t kMaxCellBinaryLength = 1024;
const size_t kMaxColumns = 32;
const size_t kMaxCellsPerUpdate = 32;
const uint32_t kMaxTableRows = 65536;

enum class CellType : uint8_t
{
    Numeric = 0,
    Text = 1,
    Binary = 2
};

struct Cell
{
    bool hasValue = false;
    CellType type = CellType::Numeric;
    double number = 0;
    std::string text;
    std::vector<uint8_t> bytes;

    static Cell Number(double value);
    static Cell Text(std::string value);
    static Cell Binary(std::vector<uint8_t> value);
    bool operator==(const Cell& other) const;
};

// One cell of an update: the column it goes to and its value.
struct CellUpdate
{
    std::string columnName;
    Cell cell;
};

struct DatabaseQuery
{
    uint8_t version[3] = {0, 0, 0};
    std::string table;
    std::string password;
};

struct DatabaseRowUpdate
{
    uint8_t version[3] = {0, 0, 0};
    std::string table;
    std::string password;
    uint8_t updateMode = 1;
    bool hasRowID = false;
    uint32_t rowID = 0;
    std::vector<CellUpdate> cells;
};

struct DatabaseRowRemoval
{
    std::string table;
    std::string password;
    uint32_t rowID = 0;
};

struct DatabaseColumn
{
    std::string name;
    CellType type = CellType::Numeric;
};

struct DatabaseRow
{
    uint32_t rowID = 0;
    std::vector<Cell> cells; // one per column
};

struct DatabaseTable
{
    std::vector<DatabaseColumn> columns;
    std::vector<DatabaseRow> rows;
};

// Writers put the message ID first; readers expect the stream just after it. Texts longer than
// their limit are cut by the writers.
void WriteDatabaseQuery(BitStream& stream, const DatabaseQuery& query);
bool ReadDatabaseQuery(BitStream& stream, DatabaseQuery& query);
void WriteDatabaseRowUpdate(BitStream& stream, const DatabaseRowUpdate& update);
bool ReadDatabaseRowUpdate(BitStream& stream, DatabaseRowUpdate& update);
void WriteDatabaseRowRemoval(BitStream& stream, const DatabaseRowRemoval& removal);
bool ReadDatabaseRowRemoval(BitStream& stream, DatabaseRowRemoval& removal);
void WriteDatabaseTable(BitStream& stream, const DatabaseTable& table);
// `maxRows` bounds what the reader accepts (at most kMaxTableRows).
bool ReadDatabaseTable(BitStream& stream, DatabaseTable& table, uint32_t maxRows = kMaxTableRows);
} // namespace NetKit
