/*
 * Puts database requests and whole tables into a bit stream and reads them back. Shared helpers
 * handle texts, cell values, cell types and versions, so each writer and its reader must call them
 * in the same order with the same limits. Writers cut what exceeds a limit, while readers refuse
 * it. A reader that fails may have consumed part of the stream and filled part of its output, so
 * neither is fit for use after a false result.
 */
#include "NetKitDatabase.h"

#include "NetKitMessageIds.h"

#include <cstring>

namespace NetKit
{
namespace
{
// The limit counts bytes, not characters. It must stay within 65535 for the 16-bit length to hold
// it; the largest one used here is 1024.
void WriteText(BitStream& stream, const std::string& text, size_t limit)
{
    size_t length = text.size() < limit ? text.size() : limit;
    stream.WriteUInt16(uint16_t(length));
    stream.WriteBytes(text.data(), length);
}

bool ReadText(BitStream& stream, std::string& text, size_t limit)
{
    uint16_t length = 0;
    // The length is held against the limit and the unread bits before the string is sized, so a
    // bogus length costs no allocation.
    if (!stream.ReadUInt16(length) || length > limit || length * 8u > stream.GetNumberOfUnreadBits())
        return false;
    text.assign(length, '\0');
    return stream.ReadBytes(text.data(), length);
}

// Writes the value alone, without its type or hasValue. The reader has to know the type
// beforehand: from the type byte in a row update, from the column in a table.
void WriteCellValue(BitStream& stream, const Cell& cell)
{
    switch (cell.type)
    {
        case CellType::Numeric:
        {
            uint64_t bits = 0;
            // The double goes out as its 64-bit pattern, most significant byte first, so 1.0
            // starts with the bytes 3F F0.
            std::memcpy(&bits, &cell.number, sizeof(bits));
            stream.WriteUInt64(bits);
            break;
        }
        case CellType::Text: WriteText(stream, cell.text, kMaxCellTextLength); break;
        case CellType::Binary:
        {
            size_t length = cell.bytes.size() < kMaxCellBinaryLength ? cell.bytes.size() : kMaxCellBinaryLength;
            stream.WriteUInt32(uint32_t(length));
            stream.WriteBytes(cell.bytes.data(), length);
            break;
        }
    }
}

bool ReadCellValue(BitStream& stream, CellType type, Cell& cell)
{
    // Starting from a fresh cell clears the text or bytes of an earlier value, which operator==
    // would otherwise compare. hasValue is set before the value is read, so it says nothing about
    // success.
    cell = Cell();
    cell.hasValue = true;
    cell.type = type;
    switch (type)
    {
        case CellType::Numeric:
        {
            uint64_t bits = 0;
            if (!stream.ReadUInt64(bits))
                return false;
            std::memcpy(&cell.number, &bits, sizeof(bits));
            return true;
        }
        case CellType::Text: return ReadText(stream, cell.text, kMaxCellTextLength);
        case CellType::Binary:
        {
            uint32_t length = 0;
            // The limit is tested before the multiplication, so length * 8u is at most 8192 and
            // cannot wrap around.
            if (!stream.ReadUInt32(length) || length > kMaxCellBinaryLength ||
                length * 8u > stream.GetNumberOfUnreadBits())
                return false;
            cell.bytes.resize(length);
            return stream.ReadBytes(cell.bytes.data(), length);
        }
    }
    // Reached just for a type outside the enum, which ReadCellType keeps from coming off the wire.
    return false;
}

bool ReadCellType(BitStream& stream, CellType& type)
{
    uint8_t value = 0;
    // Binary is the highest type; a new one added after it has to move this bound and get a case
    // in both value switches.
    if (!stream.ReadUInt8(value) || value > uint8_t(CellType::Binary))
        return false;
    type = CellType(value);
    return true;
}

// Taking the array by reference makes the compiler enforce the length of three.
void WriteVersion(BitStream& stream, const uint8_t (&version)[3]) { stream.WriteBytes(version, 3); }
bool ReadVersion(BitStream& stream, uint8_t (&version)[3]) { return stream.ReadBytes(version, 3); }
} // namespace

Cell Cell::Number(double value)
{
    Cell cell;
    cell.hasValue = true;
    cell.type = CellType::Numeric;
    cell.number = value;
    return cell;
}

Cell Cell::Text(std::string value)
{
    Cell cell;
    cell.hasValue = true;
    cell.type = CellType::Text;
    cell.text = std::move(value);
    return cell;
}

Cell Cell::Binary(std::vector<uint8_t> value)
{
    Cell cell;
    cell.hasValue = true;
    cell.type = CellType::Binary;
    cell.bytes = std::move(value);
    return cell;
}

// Compares all members, including those the type does not use. A numeric cell holding NaN is
// unequal even to itself.
bool Cell::operator==(const Cell& other) const
{
    return hasValue == other.hasValue && type == other.type && number == other.number && text == other.text &&
           bytes == other.bytes;
}

void WriteDatabaseQuery(BitStream& stream, const DatabaseQuery& query)
{
    stream.WriteUInt8(kIdDatabaseQuery);
    WriteVersion(stream, query.version);
    WriteText(stream, query.table, kMaxTableNameLength);
    WriteText(stream, query.password, kMaxDatabasePasswordLength);
}

bool ReadDatabaseQuery(BitStream& stream, DatabaseQuery& query)
{
    // The && chain reads left to right, so its order is the wire order, and the first failure
    // stops it.
    return ReadVersion(stream, query.version) && ReadText(stream, query.table, kMaxTableNameLength) &&
           ReadText(stream, query.password, kMaxDatabasePasswordLength);
}

void WriteDatabaseRowUpdate(BitStream& stream, const DatabaseRowUpdate& update)
{
    stream.WriteUInt8(kIdDatabaseUpdateRow);
    WriteVersion(stream, update.version);
    WriteText(stream, update.table, kMaxTableNameLength);
    WriteText(stream, update.password, kMaxDatabasePasswordLength);
    stream.WriteUInt8(update.updateMode);
    stream.WriteUInt8(update.hasRowID ? 1 : 0);
    // The row ID is sent even when the flag before it is 0, so the fields after it keep their
    // place.
    stream.WriteUInt32(update.rowID);
    // Cells past the 32nd are dropped without notice to the caller.
    size_t count = update.cells.size() < kMaxCellsPerUpdate ? update.cells.size() : kMaxCellsPerUpdate;
    stream.WriteUInt8(uint8_t(count));
    for (size_t i = 0; i < count; ++i)
    {
        WriteText(stream, update.cells[i].columnName, kMaxColumnNameLength);
        // An update has no has-value flag: type and value are sent for each cell, and on arrival
        // each one is marked as having a value.
        stream.WriteUInt8(uint8_t(update.cells[i].cell.type));
        WriteCellValue(stream, update.cells[i].cell);
    }
}

bool ReadDatabaseRowUpdate(BitStream& stream, DatabaseRowUpdate& update)
{
    uint8_t hasRowID = 0, count = 0;
    // The count is checked last, once it has been read and before any cells are made for it.
    if (!ReadVersion(stream, update.version) || !ReadText(stream, update.table, kMaxTableNameLength) ||
        !ReadText(stream, update.password, kMaxDatabasePasswordLength) || !stream.ReadUInt8(update.updateMode) ||
        !stream.ReadUInt8(hasRowID) || !stream.ReadUInt32(update.rowID) || !stream.ReadUInt8(count) ||
        count > kMaxCellsPerUpdate)
        return false;
    update.hasRowID = hasRowID != 0;
    // Replaces whatever cells a reused update still held.
    update.cells.assign(count, CellUpdate());
    for (CellUpdate& cell : update.cells)
    {
        CellType type;
        if (!ReadText(stream, cell.columnName, kMaxColumnNameLength) || !ReadCellType(stream, type) ||
            !ReadCellValue(stream, type, cell.cell))
            return false;
    }
    return true;
}

void WriteDatabaseRowRemoval(BitStream& stream, const DatabaseRowRemoval& removal)
{
    stream.WriteUInt8(kIdDatabaseRemoveRow);
    WriteText(stream, removal.table, kMaxTableNameLength);
    WriteText(stream, removal.password, kMaxDatabasePasswordLength);
    stream.WriteUInt32(removal.rowID);
}

bool ReadDatabaseRowRemoval(BitStream& stream, DatabaseRowRemoval& removal)
{
    return ReadText(stream, removal.table, kMaxTableNameLength) &&
           ReadText(stream, removal.password, kMaxDatabasePasswordLength) && stream.ReadUInt32(removal.rowID);
}

// Writes no message ID, unlike the request writers, so a caller that needs one in front has to
// write it first.
void WriteDatabaseTable(BitStream& stream, const DatabaseTable& table)
{
    // The cut column count also governs the rows below, so that each row carries exactly one flag
    // per column sent.
    size_t columns = table.columns.size() < kMaxColumns ? table.columns.size() : kMaxColumns;
    stream.WriteUInt8(uint8_t(columns));
    for (size_t i = 0; i < columns; ++i)
    {
        WriteText(stream, table.columns[i].name, kMaxColumnNameLength);
        stream.WriteUInt8(uint8_t(table.columns[i].type));
    }
    size_t rows = table.rows.size() < kMaxTableRows ? table.rows.size() : kMaxTableRows;
    stream.WriteUInt32(uint32_t(rows));
    for (size_t r = 0; r < rows; ++r)
    {
        const DatabaseRow& row = table.rows[r];
        stream.WriteUInt32(row.rowID);
        // A row with fewer cells than columns gets flag 0 for the missing ones, and cells beyond
        // the last column are left out. No type is sent per cell, as the reader takes it from the
        // column.
        for (size_t i = 0; i < columns; ++i)
        {
            // A cell of another type than its column's travels as no value.
            bool present = i < row.cells.size() && row.cells[i].hasValue && row.cells[i].type == table.columns[i].type;
            stream.WriteUInt8(present ? 1 : 0);
            if (present)
                WriteCellValue(stream, row.cells[i]);
        }
    }
}

bool ReadDatabaseTable(BitStream& stream, DatabaseTable& table, uint32_t maxRows)
{
    table = DatabaseTable();
    uint8_t columns = 0;
    if (!stream.ReadUInt8(columns) || columns > kMaxColumns)
        return false;
    table.columns.resize(columns);
    for (DatabaseColumn& column : table.columns)
        if (!ReadText(stream, column.name, kMaxColumnNameLength) || !ReadCellType(stream, column.type))
            return false;
    // With 3 columns a row takes at least 32 + 8 * 3 = 56 bits, so 100 unread bytes (800 bits)
    // admit no more than 14 rows.
    uint32_t rows = 0;
    // Each row takes at least its ID and one flag per column: a count the bytes cannot hold is
    // refused before anything is allocated for it.
    if (!stream.ReadUInt32(rows) || rows > maxRows || rows > kMaxTableRows ||
        uint64_t(rows) * (32 + 8 * columns) > stream.GetNumberOfUnreadBits())
        return false;
    table.rows.resize(rows);
    for (DatabaseRow& row : table.rows)
    {
        if (!stream.ReadUInt32(row.rowID))
            return false;
        // New cells start without a value, so a column whose flag is 0 needs no further work.
        row.cells.resize(columns);
        for (uint8_t i = 0; i < columns; ++i)
        {
            uint8_t present = 0;
            if (!stream.ReadUInt8(present))
                return false;
            // Any flag other than 0 means that a value follows.
            if (present != 0 && !ReadCellValue(stream, table.columns[i].type, row.cells[i]))
                return false;
        }
    }
    return true;
}
} // namespace NetKit
