/*
 * Table is the public face of one opened table, and every call goes through the Table::State built
 * by State::openFiles. The getters read the header, field and check data that State loaded at open
 * or at the last refresh, so they do no file I/O. insertRows and refresh are the calls that take
 * the table's locks and change that state. refresh clears each store's block caches; cursors
 * notice the change through the state's generation count or a reloaded structure.
 */
#include "engine/table.h"
#include "engine/ascii.h"

#include "engine/cursor.h"
#include "engine/error.h"
#include "engine/scopeguard.h"
#include "engine/secondary.h"
#include "engine/tablestate.h"

#include <algorithm>
#include <cctype>

namespace ravelda::engine {

std::unique_ptr<Table> Table::open(const std::filesystem::path& path, const OpenOptions& options) {
    // The constructor is private, so make_unique cannot be used here.
    return std::unique_ptr<Table>(new Table(State::openFiles(path, options)));
}

Table::Table(std::unique_ptr<State> state) : state_(std::move(state)) {}
Table::~Table() = default;

const std::filesystem::path& Table::path() const {
    return state_->dbPath;
}
const std::vector<FieldDef>& Table::fields() const {
    return state_->fields;
}

int Table::fieldIndex(std::string_view name) const {
    const auto& f = state_->fields;
    for (std::size_t i = 0; i < f.size(); ++i) {
        // A linear scan that returns the first match when names repeat.
        if (equalsIgnoringAsciiCase(f[i].name, name)) return static_cast<int>(i);
    }
    return -1;
}

int Table::keyFieldCount() const {
    return state_->keyFields;
}
int Table::version() const {
    return state_->dbh.version;
}
std::string Table::versionName() const {
    return engine::versionName(state_->dbh.version);
}
int Table::codePage() const {
    return state_->codePage;
}
std::string Table::sortOrder() const {
    if (!state_->dbh.sortOrderName.empty()) return state_->dbh.sortOrderName;
    // A name stored in the header wins; otherwise code 0 means byte order, and any other code
    // takes the name of the loaded collation.
    return state_->dbh.sortOrderCode == 0 ? "ascii" : state_->collation.name();
}
int Table::sortOrderCode() const {
    return state_->dbh.sortOrderCode;
}
int Table::blockSizeKiB() const {
    return state_->dbh.blockSize / 1024;
}
std::int64_t Table::recordCount() const {
    return state_->dbh.numRecords();
}
std::vector<SecondaryIndexInfo> Table::secondaryIndexes() const {
    std::vector<SecondaryIndexInfo> out;
    for (const auto& ix : state_->secondaries)
        out.push_back(ix->info);
    return out;
}
bool Table::canModify() const {
    // A sharing problem blocks writes even when the files themselves are writable. readOnlyReason
    // gives the stored reason first and falls back to that problem, which is "" when there is
    // none.
    return state_->canModify && state_->sharingProblem.empty();
}
const std::string& Table::readOnlyReason() const {
    return state_->readOnlyReason.empty() ? state_->sharingProblem : state_->readOnlyReason;
}
const std::string& Table::sharingProblem() const {
    return state_->sharingProblem;
}
void Table::recheckSharing() {
    // Only tables that are writable and opened in ReadWrite mode look again; ReadOnly and
    // Exclusive opens keep their state from open.
    if (state_->canModify && state_->options.mode == OpenMode::ReadWrite) state_->lookAtSharing();
}

const std::vector<FieldCheck>& Table::checks() const {
    // A .VAL that failed to read at open is recorded rather than thrown, so the table still opens
    // and only this call and its callers fail.
    if (!state_->checksError.empty())
        throw Error(Error::Kind::Corrupt, state_->valPath,
                    "validity checks cannot be read: " + state_->checksError);
    return state_->checks;
}

std::vector<FieldPicture> Table::pictures() const {
    std::vector<FieldPicture> out;
    for (const FieldCheck& c : checks())
        if (!c.picture.empty()) out.push_back(FieldPicture{c.fieldNumber, c.picture});
    return out;
}

std::string Table::picture(int fieldNumber) const {
    // Returns the picture of the first check for that field number.
    for (const FieldCheck& c : checks())
        if (c.fieldNumber == fieldNumber) return c.picture;
    return {};
}

bool Table::blobFileMissing() const {
    return state_->blobFileMissing;
}

bool Table::recoveredInterruptedWrite() const {
    return state_->recovered;
}

const TextCodec& Table::codec() const {
    return *state_->codec;
}

std::unique_ptr<Cursor> Table::cursor() {
    return std::make_unique<Cursor>(*this);
}

void Table::insertRows(const std::vector<std::vector<Value>>& rows) {
    // at tracks the row being inserted; this overload discards it.
    std::size_t at = 0;
    state_->insertRows(rows, at);
}

void Table::State::insertRows(const std::vector<std::vector<Value>>& rows, std::size_t& at) {
    // commit is reached only after every row has been encoded and inserted, so an exception from
    // any row leaves the transaction uncommitted.
    WriteTransaction write(*this);
    for (at = 0; at < rows.size(); ++at)
        insertRecord(encodeRecord(rows[at]));
    write.commit();
}

void Table::refresh() {
    State& s = *state_;
    s.lockShared();
    // The guard releases the shared lock even when a reload throws.
    const ScopeGuard unlock([&s] { s.unlockShared(); });
    s.rollbackIfHot(false);
    for (Store* st : s.stores()) {
        st->dbCache.clear();
        st->pxCache.clear();
    }
    // When the files' signature is unchanged, bumping generation is enough for cursors to re-read
    // lazily; otherwise the field and index structure is reloaded.
    if (s.currentSignature() != s.signature)
        s.loadStructure(false);
    else
        ++s.generation;
    recheckSharing();
}

} // namespace ravelda::engine
