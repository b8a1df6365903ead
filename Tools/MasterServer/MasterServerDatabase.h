#pragma once
// The master server's host tables: one table per game type, one row per registered host, each
// row owned by the connection that registered it. Every table has the same 13 columns: four the
// server fills (the host's address and port as the server sees them, the time of its last
// update, the protocol version it spoke), the eight a host registers (cells 4 to 11), and the
// host's GUID (cell 12).
//
// Invariants: no more tables, rows per table or rows per owner than the limits; a row changes
// or goes away only at the request of its owner, or when the owner's connection closes; texts and
// binary cells are bounded by the kit's database limits.
#include "External/NetKit/NetKitAddress.h"
#include "External/NetKit/NetKitDatabase.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct MasterServerLimits
{
    size_t maxGameTypes = 64;
    size_t maxHostsPerGameType = 1000;
    size_t maxRowsPerOwner = 4;
};

// The columns every host table has, in cell order.
const std::vector<NetKit::DatabaseColumn>& MasterServerColumns();
// Index of the first registered column and of the GUID column.
const size_t kFirstRegisteredColumn = 4;
const size_t kGuidColumn = 12;

class MasterServerDatabase
{
public:
    enum class UpdateResult
    {
        Added,
        Updated,
        NoGameType,
        TooManyGameTypes,
        GameTypeFull,
        OwnerLimitReached
    };

    explicit MasterServerDatabase(const MasterServerLimits& limits) : m_Limits(limits) {}

    // Adds a row (no row ID, or one the owner does not own) or updates the owner's row: the
    // registered columns the update names with their own type are set, the others keep their
    // values. `rowID` receives the row's identifier.
    UpdateResult UpdateRow(const NetKit::SystemAddress& owner, uint64_t ownerGuid,
                           const NetKit::DatabaseRowUpdate& update, double now, uint32_t& rowID);
    // Removes the row when `owner` owns it.
    bool RemoveRow(const NetKit::SystemAddress& owner, const std::string& gameType, uint32_t rowID);
    // Removes every row of a connection that closed.
    void RemoveOwner(const NetKit::SystemAddress& owner);
    // The table of a game type (no rows when nobody registered one).
    NetKit::DatabaseTable Query(const std::string& gameType) const;

    size_t GetGameTypeCount() const { return m_Tables.size(); }
    size_t GetRowCount() const;

private:
    struct Row
    {
        uint32_t rowID = 0;
        NetKit::SystemAddress owner;
        std::vector<NetKit::Cell> cells;
    };
    size_t CountOwnedRows(const NetKit::SystemAddress& owner) const;

    MasterServerLimits m_Limits;
    std::map<std::string, std::vector<Row>> m_Tables;
    uint32_t m_NextRowID = 1;
};
