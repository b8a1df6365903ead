/*
 * Keeps the registered hosts in memory, as a map from game type to a list of rows that is searched
 * linearly. UpdateRow creates a table together with its first row, and RemoveRow and RemoveOwner
 * delete a table with its last one, so a table in the map has at least one row and the game type
 * limit counts just the types in use. Row changes are matched on the owner's address as well as
 * the row ID. Query hands out copies of the cells, which later updates do not touch.
 */
#include "Tools/MasterServer/MasterServerDatabase.h"

#include <algorithm>

using NetKit::Cell;
using NetKit::CellType;

// The order is the cell index used throughout: kFirstRegisteredColumn (4) has to stay at "NAT" and
// kGuidColumn (12) at "GUID". UpdateRow compares names and types with what hosts send, so renaming
// a column makes it ignore the old name.
const std::vector<NetKit::DatabaseColumn>& MasterServerColumns()
{
    static const std::vector<NetKit::DatabaseColumn> columns = {
        {"External IP", CellType::Text},
        {"External port", CellType::Numeric},
        {"Last update", CellType::Numeric},
        {"Protocol version", CellType::Text},
        {"NAT", CellType::Numeric},
        {"Game name", CellType::Text},
        {"Connected players", CellType::Numeric},
        {"Player limit", CellType::Numeric},
        {"Password protected", CellType::Numeric},
        {"IP address", CellType::Binary},
        {"Port", CellType::Numeric},
        {"Comment", CellType::Text},
        {"GUID", CellType::Text},
    };
    return columns;
}

size_t MasterServerDatabase::GetRowCount() const
{
    size_t count = 0;
    for (const auto& table : m_Tables)
        count += table.second.size();
    return count;
}

// Counts across the tables of all game types, so a connection cannot get round its limit by
// spreading its hosts over several types. It walks every row, which UpdateRow does just when it is
// about to add one.
size_t MasterServerDatabase::CountOwnedRows(const NetKit::SystemAddress& owner) const
{
    size_t count = 0;
    for (const auto& table : m_Tables)
        count += size_t(std::count_if(table.second.begin(), table.second.end(),
                                      [&](const Row& row) { return row.owner == owner; }));
    return count;
}

MasterServerDatabase::UpdateResult MasterServerDatabase::UpdateRow(const NetKit::SystemAddress& owner,
                                                                   uint64_t ownerGuid,
                                                                   const NetKit::DatabaseRowUpdate& update, double now,
                                                                   uint32_t& rowID)
{
    if (update.table.empty())
        return UpdateResult::NoGameType;
    auto table = m_Tables.find(update.table);
    Row* row = nullptr;
    // Both the ID and the owner must match. A row ID that belongs to another connection leaves
    // `row` null, and the request is then handled as a new registration.
    if (table != m_Tables.end() && update.hasRowID)
        for (Row& candidate : table->second)
            if (candidate.rowID == update.rowID && candidate.owner == owner)
                row = &candidate;
    UpdateResult result = UpdateResult::Updated;
    if (row == nullptr)
    {
        // The three limits are checked before anything is inserted, so a refused registration
        // leaves no empty table behind. The type limit applies just when this row would open a new
        // table.
        if (table == m_Tables.end() && m_Tables.size() >= m_Limits.maxGameTypes)
            return UpdateResult::TooManyGameTypes;
        if (table != m_Tables.end() && table->second.size() >= m_Limits.maxHostsPerGameType)
            return UpdateResult::GameTypeFull;
        if (CountOwnedRows(owner) >= m_Limits.maxRowsPerOwner)
            return UpdateResult::OwnerLimitReached;
        std::vector<Row>& rows = m_Tables[update.table];
        rows.push_back(Row());
        row = &rows.back();
        row->rowID = m_NextRowID++;
        // Zero is skipped when the counter wraps round.
        if (m_NextRowID == 0)
            m_NextRowID = 1;
        row->owner = owner;
        row->cells.resize(MasterServerColumns().size());
        result = UpdateResult::Added;
    }
    const std::vector<NetKit::DatabaseColumn>& columns = MasterServerColumns();
    // A cell is taken over when its name and type match a column from 4 to 11 and it carries a
    // value. Others are passed over without failing the update, so a host cannot set the server's
    // own columns by naming them.
    for (const NetKit::CellUpdate& cell : update.cells)
        for (size_t i = kFirstRegisteredColumn; i < kGuidColumn; ++i)
            if (columns[i].name == cell.columnName && columns[i].type == cell.cell.type && cell.cell.hasValue)
                row->cells[i] = cell.cell;
    // The server's columns are rewritten on updates as well as on adding, which keeps the time of
    // the last update current.
    row->cells[0] = Cell::Text(owner.ToString(false));
    row->cells[1] = Cell::Number(owner.port);
    row->cells[2] = Cell::Number(now);
    row->cells[3] = Cell::Text(std::to_string(update.version[0]) + "." + std::to_string(update.version[1]) + "." +
                               std::to_string(update.version[2]));
    row->cells[kGuidColumn] = Cell::Text(std::to_string(ownerGuid));
    rowID = row->rowID;
    return result;
}

bool MasterServerDatabase::RemoveRow(const NetKit::SystemAddress& owner, const std::string& gameType, uint32_t rowID)
{
    auto table = m_Tables.find(gameType);
    if (table == m_Tables.end())
        return false;
    std::vector<Row>& rows = table->second;
    auto row = std::find_if(rows.begin(), rows.end(),
                            [&](const Row& candidate) { return candidate.rowID == rowID && candidate.owner == owner; });
    if (row == rows.end())
        return false;
    // Erasing moves the later rows down, so `row` must not be used from here on.
    rows.erase(row);
    if (rows.empty())
        m_Tables.erase(table);
    return true;
}

void MasterServerDatabase::RemoveOwner(const NetKit::SystemAddress& owner)
{
    for (auto table = m_Tables.begin(); table != m_Tables.end();)
    {
        std::vector<Row>& rows = table->second;
        rows.erase(std::remove_if(rows.begin(), rows.end(), [&](const Row& row) { return row.owner == owner; }),
                   rows.end());
        // Erasing from the map invalidates the current iterator, so the loop goes on from the one
        // erase returns.
        table = rows.empty() ? m_Tables.erase(table) : std::next(table);
    }
}

NetKit::DatabaseTable MasterServerDatabase::Query(const std::string& gameType) const
{
    NetKit::DatabaseTable result;
    result.columns = MasterServerColumns();
    auto table = m_Tables.find(gameType);
    if (table != m_Tables.end())
        for (const Row& row : table->second)
            result.rows.push_back({row.rowID, row.cells});
    return result;
}
