/*
 * Keeps the rows of a client-side data set in memory, edits one record at a time in a buffer, and
 * logs the changes so that a server provider can apply them. The storage in rows_ still holds
 * logged deletions; view_ lists the storage indexes that the filter and the index leave visible,
 * and cursor_ is a position in view_. Editing fills buffer_, field assignments write into it, and
 * post moves it into rows_ and rebuilds the view. applyUpdates sends the logged changes as a delta
 * and hands the answer to reconcile, which depends on both sides counting the changes in the same
 * order.
 */
#include "dataset/client_data_set.h"

#include <algorithm>
#include <unordered_map>

#include "field_text.h"
#include "rpc/client.h"
#include "rtl/text.h"

namespace qxs::dataset {

namespace {

[[noreturn]] void unknownField(const QString &name) {
    throw DataSetError(QStringLiteral("Campo '%1' não encontrado").arg(name));
}

void runEvent(const std::function<void(ClientDataSet &)> &event, ClientDataSet &dataSet) {
    if (event) event(dataSet);
}

}  // namespace

// ---------------------------------------------------------------- RecordView

const db::Value &RecordView::value(const QString &name) const {
    const int i = fieldIndex(fields_, name);
    if (i < 0) unknownField(name);
    return values_[size_t(i)];
}

QString RecordView::asString(const QString &name) const {
    const int i = fieldIndex(fields_, name);
    if (i < 0) unknownField(name);
    return detail::valueText(values_[size_t(i)], fields_[i]);
}

// ---------------------------------------------------------------- Field

const FieldDef &Field::def() const {
    return dataSet_->fields_[index_];
}

// Looked up again on every call, so a Field follows the cursor and sees the edit buffer while a
// record is being edited. It throws when the set is closed or has no current row. The reference
// holds only until the row or the buffer changes.
const db::Value &Field::value() const {
    return dataSet_->currentValues()[size_t(index_)];
}

QString Field::asString() const {
    return detail::valueText(value(), def());
}

QString Field::displayText() const {
    return detail::displayText(value(), def());
}

qint64 Field::asInteger() const {
    // Conversion errors of the value class are turned into DataSetError with the same text, so
    // callers have one exception type to catch.
    try {
        return value().toInt();
    } catch (const std::exception &e) {
        throw DataSetError(QString::fromUtf8(e.what()));
    }
}

double Field::asFloat() const {
    try {
        return value().toDouble();
    } catch (const std::exception &e) {
        throw DataSetError(QString::fromUtf8(e.what()));
    }
}

bool Field::asBoolean() const {
    return asInteger() != 0;
}

rtl::DateTime Field::asDateTime() const {
    return detail::dateTimeOf(value(), def());
}

QByteArray Field::asBytes() const {
    return value().toBytes();
}

// The value is coerced to the field's type before it reaches the buffer, which lets post and
// deltaData compare cells without converting them. The text and date setters end here too.
void Field::setValue(const db::Value &value) {
    dataSet_->assign(index_, coerceToField(value, def()));
}

void Field::setAsString(const QString &text) {
    setValue(detail::valueFromText(text, def()));
}

void Field::setAsDateTime(rtl::DateTime value) {
    setValue(detail::valueFromDateTime(value, def()));
}

// ---------------------------------------------------------------- ClientDataSet: definition

ClientDataSet::ClientDataSet() = default;
ClientDataSet::~ClientDataSet() = default;

// Refused while open, because each stored row holds one cell per field, at the field's index.
void ClientDataSet::setFieldDefs(const FieldDefs &fields) {
    if (isActive())
        throw DataSetError(QStringLiteral("Não é possível alterar os campos de um conjunto aberto"));
    fields_ = fields;
    notify();
}

// Allowed on an open or a closed set. The format also survives the next load when the packet has a
// field of this name without a format of its own; loadPacket carries it over.
void ClientDataSet::setDisplayFormat(const QString &fieldName, const QString &format) {
    const int i = fieldIndex(fields_, fieldName);
    if (i < 0) unknownField(fieldName);
    fields_[i].displayFormat = format;
    notify();
}

void ClientDataSet::setAlignment(const QString &fieldName, int alignment) {
    const int i = fieldIndex(fields_, fieldName);
    if (i < 0) unknownField(fieldName);
    fields_[i].alignment = alignment;
    notify();
}

void ClientDataSet::setDisplayLabel(const QString &fieldName, const QString &label) {
    const int i = fieldIndex(fields_, fieldName);
    if (i < 0) unknownField(fieldName);
    fields_[i].displayLabel = label;
    notify();
}

// Unlike the display setters above, this tells no observer or listener.
void ClientDataSet::setTag(const QString &fieldName, int tag) {
    const int i = fieldIndex(fields_, fieldName);
    if (i < 0) unknownField(fieldName);
    fields_[i].tag = tag;
}

// Goes through loadPacket with no rows, so a set created locally gets the same view, cursor,
// events and afterOpen call as one read from a provider.
void ClientDataSet::createDataSet() {
    Packet empty;
    empty.fields = fields_;
    loadPacket(std::move(empty));
}

void ClientDataSet::loadPacket(const QCborValue &packet) {
    loadPacket(decodePacket(packet));
}

// Replaces the whole content: old rows, their logged changes and an edit in progress are dropped.
// The state is set before first(), which requires Browse, but announced only once the view stands,
// so listeners never see the new state with old rows.
void ClientDataSet::loadPacket(Packet packet) {
    // Display settings made on the client only fill gaps. With a local format "0.00", a packet
    // field that has no format gets "0.00", while one that brings its own keeps it. An alignment
    // or tag of 0 counts as not set.
    for (FieldDef &f : packet.fields) {
        const int old = fieldIndex(fields_, f.name);
        if (old < 0) continue;
        if (f.displayFormat.isEmpty()) f.displayFormat = fields_[old].displayFormat;
        if (!f.alignment) f.alignment = fields_[old].alignment;
        if (f.displayLabel.isEmpty()) f.displayLabel = fields_[old].displayLabel;
        if (!f.tag) f.tag = fields_[old].tag;
        f.calculated = f.calculated || fields_[old].calculated;
    }
    fields_ = std::move(packet.fields);
    const DataSetState before = state_;
    rows_.clear();
    rows_.reserve(packet.rows.size());
    for (Cells &values : packet.rows)
        rows_.push_back({nextId_++, RowState::Unmodified, 0, std::move(values), {}, {}});
    buffer_.clear();
    state_ = DataSetState::Browse;
    rebuildView(std::nullopt);
    first();
    if (before != state_) tell(DataEvent::StateChanged);
    notify();
    runEvent(afterOpen, *this);
}

// Takes the stored rows in storage order, whatever the filter and index show. Logged deletions are
// left out, and so is an edit that has not been posted.
Packet ClientDataSet::data() const {
    Packet packet;
    packet.fields = fields_;
    packet.rows.reserve(rows_.size());
    for (const Row &row : rows_)
        if (row.state != RowState::Deleted) packet.rows.push_back(row.values);
    return packet;
}

// Logged changes go with the rows. Field definitions, index, filter and parameters stay for the
// next load.
void ClientDataSet::close() {
    rows_.clear();
    view_.clear();
    buffer_.clear();
    cursor_ = -1;
    bof_ = eof_ = true;
    setState(DataSetState::Inactive);
    notify();
}

// ---------------------------------------------------------------- cursor

void ClientDataSet::requireActive() const {
    if (!isActive()) throw DataSetError(QStringLiteral("Operação não permitida em um conjunto fechado"));
}

void ClientDataSet::requireBrowse(const char *operation) const {
    requireActive();
    if (state_ != DataSetState::Browse)
        throw DataSetError(
            QStringLiteral("Operação %1 não permitida durante a edição").arg(QLatin1String(operation)));
}

// Tells listeners only when the position really differs, so first() on the first row sends no
// event.
void ClientDataSet::moved(int oldCursor) {
    if (cursor_ != oldCursor) tell(DataEvent::RecordChanged);
}

// Positions count from 1 within the visible rows; a number outside the range is ignored and the
// cursor stays.
void ClientDataSet::setRecNo(int recNo) {
    requireBrowse("setRecNo");
    if (recNo < 1 || recNo > recordCount()) return;
    const int old = cursor_;
    cursor_ = recNo - 1;
    bof_ = eof_ = false;
    moved(old);
}

void ClientDataSet::first() {
    requireBrowse("first");
    const int old = cursor_;
    cursor_ = view_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = view_.empty();
    moved(old);
}

void ClientDataSet::last() {
    requireBrowse("last");
    const int old = cursor_;
    cursor_ = int(view_.size()) - 1;
    eof_ = true;
    bof_ = view_.empty();
    moved(old);
}

// The end flag is set only by a step that cannot move. With 3 rows and the cursor on the first,
// two calls reach the third row and the third call sets eof_, so a loop that runs until eof_ still
// handles the last row. prior() mirrors this for bof_.
void ClientDataSet::next() {
    requireBrowse("next");
    if (cursor_ + 1 < int(view_.size())) {
        ++cursor_;
        bof_ = false;
        tell(DataEvent::RecordChanged);
    } else {
        eof_ = true;
    }
}

void ClientDataSet::prior() {
    requireBrowse("prior");
    if (cursor_ > 0) {
        --cursor_;
        eof_ = false;
        tell(DataEvent::RecordChanged);
    } else {
        bof_ = true;
    }
}

bool ClientDataSet::locate(const QString &fieldName, const db::Value &value) {
    const int f = fieldIndex(fields_, fieldName);
    if (f < 0) unknownField(fieldName);
    return locate(fields_[f].name, Cells{value});
}

// Searches the visible rows in view order, so a row hidden by the filter is not found and the
// first match in index order wins. Without a match the cursor and both flags stay as they were.
// The number of values must equal the number of fields.
bool ClientDataSet::locate(const QString &fieldNames, const Cells &values) {
    requireBrowse("locate");
    const std::vector<int> keys = fieldList(fieldNames);
    if (keys.empty() || keys.size() != values.size())
        throw DataSetError(QStringLiteral("Campos e valores de busca não correspondem"));
    Cells wanted;
    // The sought values take the fields' types first, so they are compared in the form in which
    // the rows are stored.
    for (size_t k = 0; k < keys.size(); ++k) wanted.push_back(coerceToField(values[k], fields_[keys[k]]));
    for (size_t i = 0; i < view_.size(); ++i) {
        const Cells &row = rows_[view_[i]].values;
        bool match = true;
        for (size_t k = 0; k < keys.size() && match; ++k) {
            const db::Value &v = row[size_t(keys[k])];
            // NULL matches only NULL; the null test comes first so that the comparison alone does
            // not decide it.
            match = v.isNull() == wanted[k].isNull() && detail::compareValues(v, wanted[k]) == 0;
        }
        if (match) {
            const int old = cursor_;
            cursor_ = int(i);
            bof_ = eof_ = false;
            moved(old);
            return true;
        }
    }
    return false;
}

// Reads the stored row, so a grid sees an edited value only after post, unlike Field::value, which
// reads the buffer.
const db::Value &ClientDataSet::valueAt(int row, int field) const {
    if (row < 0 || row >= recordCount() || field < 0 || field >= fieldCount())
        throw DataSetError(QStringLiteral("Linha ou campo fora dos limites"));
    return rows_[view_[size_t(row)]].values[size_t(field)];
}

RowState ClientDataSet::rowStateAt(int row) const {
    if (row < 0 || row >= recordCount()) throw DataSetError(QStringLiteral("Linha fora dos limites"));
    return rows_[view_[size_t(row)]].state;
}

// ---------------------------------------------------------------- fields

Field ClientDataSet::field(const QString &name) {
    const int i = fieldIndex(fields_, name);
    if (i < 0) unknownField(name);
    return Field(*this, i);
}

Field ClientDataSet::field(int index) {
    if (index < 0 || index >= fieldCount())
        throw DataSetError(QStringLiteral("Campo %1 fora dos limites").arg(index));
    return Field(*this, index);
}

std::optional<Field> ClientDataSet::findField(const QString &name) {
    const int i = fieldIndex(fields_, name);
    if (i < 0) return std::nullopt;
    return Field(*this, i);
}

// A new record counts as inserted before it is stored. During an edit this is still the state from
// before the edit, since post is what changes it.
RowState ClientDataSet::rowState() const {
    if (state_ == DataSetState::Insert) return RowState::Inserted;
    if (cursor_ < 0) return RowState::Unmodified;
    return rows_[view_[size_t(cursor_)]].state;
}

// The single place that chooses between the buffer and the stored row. In Browse an empty view has
// no current row, which throws.
const Cells &ClientDataSet::currentValues() const {
    requireActive();
    if (state_ != DataSetState::Browse) return buffer_;
    if (cursor_ < 0) throw DataSetError(QStringLiteral("O conjunto não tem registro corrente"));
    return rows_[view_[size_t(cursor_)]].values;
}

// Throws in Browse, so a field can be written only after edit, insert or append.
Cells &ClientDataSet::editBuffer() {
    requireActive();
    if (state_ == DataSetState::Browse)
        throw DataSetError(QStringLiteral("O conjunto não está em modo de edição ou inclusão"));
    return buffer_;
}

void ClientDataSet::assign(int field, db::Value value) {
    editBuffer()[size_t(field)] = std::move(value);
    // Marks the cell as written even when the value is NULL. For an inserted row the delta can
    // then tell a column set to NULL on purpose from one that was never touched.
    bufferAssigned_[size_t(field)] = true;
    tell(DataEvent::RecordChanged, field);
}

// ---------------------------------------------------------------- editing

void ClientDataSet::startInsert(int storagePosition) {
    // The new record lives only in the buffer; rows_ and the cursor do not change until post,
    // which is why cancel just drops the buffer. The storage position is remembered for post.
    requireBrowse("insert");
    requireWritable();
    insertAt_ = storagePosition;
    buffer_.assign(size_t(fields_.size()), db::Value());
    bufferAssigned_.assign(size_t(fields_.size()), false);
    setState(DataSetState::Insert);
    // Runs once the state is Insert, so the handler can assign default values through the fields.
    // Those cells count as written and go into the delta.
    runEvent(onNewRecord, *this);
    tell(DataEvent::RecordChanged);
}

void ClientDataSet::append() {
    startInsert(int(rows_.size()));
}

void ClientDataSet::insert() {
    // The place is the current row's index in storage, not in the view. With an index set, the
    // sort decides where the row shows up.
    startInsert(cursor_ < 0 ? int(rows_.size()) : int(view_[size_t(cursor_)]));
}

// Does nothing when an edit or insert is already running, and on an empty view starts an append
// instead, so the caller ends with a buffer to write into.
void ClientDataSet::edit() {
    requireActive();
    if (state_ != DataSetState::Browse) return;
    requireWritable();
    if (view_.empty()) {
        append();
        return;
    }
    const Row &row = rows_[view_[size_t(cursor_)]];
    buffer_ = row.values;
    // A row that is still a logged insert keeps its written marks. If the insert wrote NOME and a
    // later edit writes VALOR, both go into the delta. Other rows are compared with their original
    // values instead, so their marks start blank.
    bufferAssigned_ =
        row.state == RowState::Inserted ? row.assigned : std::vector<bool>(buffer_.size(), false);
    setState(DataSetState::Edit);
}

// Moves the buffer into storage and logs the change. The checks come before anything is stored, so
// when beforePost refuses or a required field is NULL, the throw leaves the state and the buffer
// as they are and the user can correct the record.
void ClientDataSet::post() {
    requireActive();
    if (state_ == DataSetState::Browse) return;
    // Listeners may still write into the buffer here, so this has to precede beforePost and the
    // required-field check.
    tell(DataEvent::UpdateRecord);
    if (state_ == DataSetState::Browse) return;  // a listener cancelled the edit
    if (beforePost)
        if (const auto refusal = beforePost(*this)) throw PostRefused(*refusal);
    for (qsizetype i = 0; i < fields_.size(); ++i)
        if (fields_[i].required && buffer_[size_t(i)].isNull())
            throw DataSetError(QStringLiteral("Campo '%1' deve ter um valor").arg(fields_[i].name));

    quint64 id = 0;
    if (state_ == DataSetState::Insert) {
        Row row{nextId_++, RowState::Unmodified, 0, std::move(buffer_), {}, {}};
        // Without change logging the row goes in as unmodified and never appears in a delta.
        if (logChanges_) {
            row.state = RowState::Inserted;
            row.seq = nextSeq_++;
            row.assigned = std::move(bufferAssigned_);
        }
        id = row.id;
        // The position was taken when the insert began; clamping keeps it inside the storage as it
        // is now.
        rows_.insert(rows_.begin() + std::clamp(insertAt_, 0, int(rows_.size())), std::move(row));
    } else {
        Row &row = rows_[view_[size_t(cursor_)]];
        id = row.id;
        if (!logChanges_) {
            row.values = std::move(buffer_);
        } else if (row.state == RowState::Inserted) {
            // Still an insert as far as the server is concerned, so the row keeps its state and
            // its place in the change order.
            row.values = std::move(buffer_);
            row.assigned = std::move(bufferAssigned_);
        } else if (row.state == RowState::Unmodified) {
            // An edit that ends with the same values logs nothing.
            if (buffer_ != row.values) {
                row.original = std::move(row.values);
                row.values = std::move(buffer_);
                row.state = RowState::Modified;
                row.seq = nextSeq_++;
            }
        } else {
            // The original stays the one from the first change, because that is what the server
            // still holds. If VALOR goes from 10 to 12 and then to 15, the original remains 10;
            // set back to 10, the row counts as unmodified and leaves the log.
            row.values = std::move(buffer_);
            if (row.values == row.original) {
                row.state = RowState::Unmodified;
                row.original.clear();
            }
        }
    }
    buffer_.clear();
    // Written directly, not through setState, so that listeners hear of the change only after the
    // view includes the posted row. If the filter hides that row, the cursor goes to the first
    // visible one.
    state_ = DataSetState::Browse;
    rebuildView(id);
    tell(DataEvent::StateChanged);
    notify();
    runEvent(afterPost, *this);
}

void ClientDataSet::cancel() {
    requireActive();
    if (state_ == DataSetState::Browse) return;
    buffer_.clear();
    setState(DataSetState::Browse);
    tell(DataEvent::RecordChanged);
    runEvent(afterCancel, *this);
}

// During an insert this only cancels the new record. During an edit the buffer is dropped first
// and then the stored row is deleted.
void ClientDataSet::deleteRecord() {
    requireActive();
    requireWritable();
    if (state_ == DataSetState::Insert) {
        cancel();
        return;
    }
    if (state_ == DataSetState::Edit) {
        buffer_.clear();
        setState(DataSetState::Browse);
    }
    if (cursor_ < 0) throw DataSetError(QStringLiteral("O conjunto não tem registro para excluir"));
    Row &row = rows_[view_[size_t(cursor_)]];
    // A row the server has never seen, or any row when changes are not logged, leaves the storage
    // without a trace.
    if (!logChanges_ || row.state == RowState::Inserted) {
        eraseRow(row.id);
    } else {
        // A modified row already has its original and its place in the order. Overwriting the
        // original with the edited values would make the server look for a row that does not exist
        // there.
        if (row.state == RowState::Unmodified) {
            row.original = row.values;
            row.seq = nextSeq_++;
        }
        row.state = RowState::Deleted;
    }
    // The cursor keeps its position, so the following row becomes current. After deleting the last
    // of 3 rows, position 2 is clamped to 1.
    const int keep = cursor_;
    rebuildView(std::nullopt);
    cursor_ = keep;
    clampCursor();
    notify();
    runEvent(afterDelete, *this);
}

// ---------------------------------------------------------------- change log

int ClientDataSet::changeCount() const {
    return int(std::count_if(rows_.begin(), rows_.end(),
                             [](const Row &r) { return r.state != RowState::Unmodified; }));
}

// Sorts by the moment each row was first changed, not by storage order. deltaData and reconcile
// both number the changes by this list, so its order must not change between the two.
std::vector<size_t> ClientDataSet::changedRows() const {
    std::vector<size_t> changed;
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].state != RowState::Unmodified) changed.push_back(i);
    std::sort(changed.begin(), changed.end(),
              [&](size_t a, size_t b) { return rows_[a].seq < rows_[b].seq; });
    return changed;
}

Delta ClientDataSet::deltaData() const {
    Delta delta;
    delta.fields = fields_;
    for (const size_t i : changedRows()) {
        const Row &row = rows_[i];
        Change change;
        switch (row.state) {
            case RowState::Inserted:
                change.kind = ChangeKind::Insert;
                // The first member of a cell says that it carries no written value. If A was set
                // to 1, B to NULL and C never touched, the cells are false with 1, false with NULL
                // and true with NULL.
                for (size_t f = 0; f < row.values.size(); ++f)
                    change.cells.push_back({!row.assigned[f], row.assigned[f] ? row.values[f] : db::Value()});
                break;
            case RowState::Modified:
                change.kind = ChangeKind::Modify;
                // The complete original row goes along, so that the server can find the row by the
                // values it had when read.
                change.original = row.original;
                for (size_t f = 0; f < row.values.size(); ++f) {
                    const bool same = row.values[f] == row.original[f];
                    change.cells.push_back({same, same ? db::Value() : row.values[f]});
                }
                break;
            case RowState::Deleted:
                change.kind = ChangeKind::Delete;
                change.original = row.original;
                break;
            case RowState::Unmodified:
                break;
        }
        delta.changes.push_back(std::move(change));
    }
    return delta;
}

// Accepts the current values as the new baseline without sending anything: logged deletions go for
// good and the other rows become unmodified.
void ClientDataSet::mergeChangeLog() {
    requireActive();
    const auto current = currentRowId();
    std::erase_if(rows_, [](const Row &r) { return r.state == RowState::Deleted; });
    for (Row &row : rows_) {
        row.state = RowState::Unmodified;
        row.original.clear();
        row.assigned.clear();
        row.seq = 0;
    }
    rebuildView(current);
    notify();
}

// Undoes the whole log and any edit in progress. Deleted rows reappear in their old place, because
// they never left the storage; inserted rows are removed.
void ClientDataSet::cancelUpdates() {
    requireActive();
    if (state_ != DataSetState::Browse) {
        buffer_.clear();
        setState(DataSetState::Browse);
    }
    const auto current = currentRowId();
    std::erase_if(rows_, [](const Row &r) { return r.state == RowState::Inserted; });
    for (Row &row : rows_) {
        if (row.state == RowState::Modified || row.state == RowState::Deleted)
            row.values = std::move(row.original);
        row.state = RowState::Unmodified;
        row.original.clear();
        row.seq = 0;
    }
    const int keep = cursor_;
    rebuildView(current);
    if (!current || cursor_ < 0) {
        cursor_ = keep;
        clampCursor();
    }
    notify();
}

// Undoes the changes of the current row only. A deleted row is not in the view, so it cannot be
// reached here; cancelUpdates brings it back.
void ClientDataSet::revertRecord() {
    requireBrowse("revertRecord");
    if (cursor_ < 0) return;
    Row &row = rows_[view_[size_t(cursor_)]];
    if (row.state == RowState::Inserted) {
        eraseRow(row.id);
        const int keep = cursor_;
        rebuildView(std::nullopt);
        cursor_ = keep;
        clampCursor();
    } else if (row.state == RowState::Modified) {
        row.values = std::move(row.original);
        row.original.clear();
        row.state = RowState::Unmodified;
        // The restored values may sort elsewhere, so the cursor follows the row by its id.
        rebuildView(row.id);
    }
    notify();
}

// Brings the log in line with the server's answer. The rows must not have changed since the delta
// was built, because an error names its change only by position in that delta. Returns the
// server's error count, not the number of rows still logged.
int ClientDataSet::reconcile(const rpc::ApplyResult &result, int maxErrors) {
    requireActive();
    const std::vector<size_t> changed = changedRows();
    // Rows are remembered by id, since the handler may change the storage and make the indexes
    // useless.
    std::vector<quint64> ids;
    ids.reserve(changed.size());
    for (const size_t i : changed) ids.push_back(rows_[i].id);
    std::unordered_map<qint64, const rpc::ApplyError *> failed;
    // emplace keeps the first error when several name the same change.
    for (const rpc::ApplyError &e : result.errors) failed.emplace(e.change, &e);
    // Past the limit the server has rolled everything back, so changes without an error must stay
    // logged as well. With a limit of 0 and one error, 1 > 0 holds and nothing is merged; with -1
    // this is never the case.
    const bool nothingApplied = maxErrors >= 0 && result.errorCount > maxErrors;

    // What the handler sees is gathered first: it may move the cursor or touch the rows while it runs.
    std::vector<std::pair<quint64, ReconcileError>> refused;
    std::unordered_map<quint64, ReconcileAction> actions;
    for (size_t c = 0; c < ids.size(); ++c) {
        const auto error = failed.find(qint64(c));
        if (error == failed.end()) {
            if (!nothingApplied) actions[ids[c]] = ReconcileAction::Merge;
            continue;
        }
        const Row &row = rows_[changed[c]];
        ReconcileError info;
        info.change = int(c);
        info.kind = row.state == RowState::Inserted   ? ChangeKind::Insert
                    : row.state == RowState::Modified ? ChangeKind::Modify
                                                      : ChangeKind::Delete;
        info.code = error->second->code;
        info.message = error->second->message;
        if (row.state != RowState::Inserted) info.original = row.original;
        if (row.state != RowState::Deleted) info.current = row.values;
        refused.emplace_back(ids[c], std::move(info));
    }
    for (const auto &[id, info] : refused) {
        // Without a handler the refused rows get no action and stay logged, so the next
        // applyUpdates sends them again.
        if (!onReconcileError) break;
        const ReconcileAction action = onReconcileError(*this, info);
        // Leaves this refusal and the later ones without an action. Actions already chosen, and
        // the merges of accepted changes, are still carried out.
        if (action == ReconcileAction::Abort) break;
        actions[id] = action;
    }

    const auto current = currentRowId();
    for (Row &row : rows_) {
        const auto a = actions.find(row.id);
        if (a == actions.end()) continue;
        switch (a->second) {
            case ReconcileAction::Merge:
                if (row.state == RowState::Deleted) {
                    row.id = 0;  // erased below
                } else {
                    row.state = RowState::Unmodified;
                    row.original.clear();
                    row.assigned.clear();
                }
                break;
            case ReconcileAction::Cancel:
            // Has the same effect as Cancel: the row returns to the values it had when read, and
            // nothing is fetched from the server.
            case ReconcileAction::Refresh:
                if (row.state == RowState::Inserted) {
                    row.id = 0;
                } else {
                    row.values = std::move(row.original);
                    row.original.clear();
                    row.state = RowState::Unmodified;
                }
                break;
            default:
                break;
        }
    }
    std::erase_if(rows_, [](const Row &r) { return r.id == 0; });
    const int keep = cursor_;
    rebuildView(current);
    if (cursor_ < 0) {
        cursor_ = keep;
        clampCursor();
    }
    notify();
    return result.errorCount;
}

// ---------------------------------------------------------------- index and filter

std::vector<int> ClientDataSet::fieldList(const QString &names) const {
    std::vector<int> result;
    for (const QString &part : names.split(u';', Qt::SkipEmptyParts)) {
        const QString name = rtl::trim(part);
        if (name.isEmpty()) continue;
        const int i = fieldIndex(fields_, name);
        if (i < 0) unknownField(name);
        result.push_back(i);
    }
    return result;
}

void ClientDataSet::setIndexFieldNames(const QString &names) {
    const QString old = indexText_;
    indexText_ = names;
    if (!isActive()) return;
    // Checks the names before the view is touched and puts the old index back on failure. On a
    // closed set they are kept unchecked, and rebuildView resolves them at the next load.
    try {
        fieldList(indexText_);
    } catch (...) {
        indexText_ = old;
        throw;
    }
    rebuildView(currentRowId());
    notify();
}

void ClientDataSet::setFilter(std::function<bool(const RecordView &)> filter) {
    filter_ = std::move(filter);
    // While filtering is off the new function is only stored; setFiltered(true) puts it to work.
    if (!isActive() || !filtered_) return;
    rebuildView(currentRowId());
    notify();
}

void ClientDataSet::setFiltered(bool on) {
    filtered_ = on;
    if (!isActive()) return;
    rebuildView(currentRowId());
    notify();
}

std::optional<quint64> ClientDataSet::currentRowId() const {
    if (cursor_ < 0 || cursor_ >= int(view_.size())) return std::nullopt;
    return rows_[view_[size_t(cursor_)]].id;
}

// Brings a kept position back into the range of a rebuilt view, or to -1 with both end flags set
// when nothing is visible.
void ClientDataSet::clampCursor() {
    if (view_.empty()) {
        cursor_ = -1;
        bof_ = eof_ = true;
        return;
    }
    cursor_ = std::clamp(cursor_, 0, int(view_.size()) - 1);
    bof_ = eof_ = false;
}

// Must follow every insertion into or removal from rows_, because view_ holds storage indexes that
// such a change shifts. The row to keep is therefore given by id; if it is gone or hidden, the
// cursor goes to the first row.
void ClientDataSet::rebuildView(std::optional<quint64> keepRow) {
    view_.clear();
    view_.reserve(rows_.size());
    const bool filtering = filtered_ && filter_;
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].state == RowState::Deleted) continue;
        // The filter sees stored values, so an edit in progress does not affect whether its row is
        // visible.
        if (filtering && !filter_(RecordView(fields_, rows_[i].values))) continue;
        view_.push_back(i);
    }
    const std::vector<int> keys = fieldList(indexText_);
    // The sort is stable, so rows with equal keys stay in storage order. Later keys count only
    // when the earlier ones are equal, and with no keys the view is simply the storage order.
    if (!keys.empty())
        std::stable_sort(view_.begin(), view_.end(), [&](size_t a, size_t b) {
            for (const int k : keys) {
                const int c = detail::compareValues(rows_[a].values[size_t(k)], rows_[b].values[size_t(k)]);
                if (c) return c < 0;
            }
            return false;
        });
    cursor_ = -1;
    if (keepRow)
        for (size_t i = 0; i < view_.size(); ++i)
            if (rows_[view_[i]].id == *keepRow) cursor_ = int(i);
    if (cursor_ < 0) cursor_ = view_.empty() ? -1 : 0;
    bof_ = eof_ = view_.empty();
}

// Takes the id by value, since callers pass it from a row that this call destroys.
void ClientDataSet::eraseRow(quint64 id) {
    std::erase_if(rows_, [id](const Row &r) { return r.id == id; });
}

// ---------------------------------------------------------------- remote provider

void ClientDataSet::setParam(const QString &name, rpc::ParamType type, const QCborValue &value) {
    // Names match without regard to ASCII case. An existing parameter keeps its place and spelling
    // and takes the new type and value, so a name appears only once.
    for (rpc::ProviderParam &p : params_)
        if (rtl::sameTextAscii(p.name, name)) {
            p.type = type;
            p.value = value;
            return;
        }
    params_.append({name, type, value});
}

// Points into the list, so the result is valid only until the parameters change; null when the
// name is not there.
const rpc::ProviderParam *ClientDataSet::findParam(const QString &name) const {
    for (const rpc::ProviderParam &p : params_)
        if (rtl::sameTextAscii(p.name, name)) return &p;
    return nullptr;
}

namespace {

rpc::Client &clientOf(const RemoteProvider &remote) {
    if (!remote.client || remote.providerName.isEmpty())
        throw DataSetError(QStringLiteral("Conjunto de dados sem provedor"));
    return *remote.client;
}

}  // namespace

void ClientDataSet::open() {
    rpc::Client &client = clientOf(remote_);
    rpc::OpenRequest request{remote_.className, remote_.providerName, std::nullopt, params_};
    // Left unset when there is no text, so that the provider runs its own statement.
    if (!commandText_.isEmpty()) request.commandText = commandText_;
    // The load comes after the request, so if the request throws, the present rows and their log
    // remain.
    loadPacket(client.openProvider(request));
}

// An edit in progress is posted first, and if that post is refused nothing is sent. With an empty
// log it returns 0 without needing a provider. The same limit goes to reconcile, which uses it to
// tell whether the server rolled back.
int ClientDataSet::applyUpdates(int maxErrors) {
    requireActive();
    if (state_ != DataSetState::Browse) post();
    if (changeCount() == 0) return 0;
    rpc::Client &client = clientOf(remote_);
    const rpc::ApplyResult result =
        client.applyProvider({remote_.className, remote_.providerName, delta(), qint32(maxErrors)});
    return reconcile(result, maxErrors);
}

// Sends the statement and parameters without touching the rows, so it also works on a closed set.
qint64 ClientDataSet::execute() {
    rpc::Client &client = clientOf(remote_);
    rpc::ExecuteRequest request{remote_.className, remote_.providerName, std::nullopt, params_};
    if (!commandText_.isEmpty()) request.commandText = commandText_;
    return client.executeProvider(request);
}

// ---------------------------------------------------------------- observers

int ClientDataSet::addObserver(std::function<void()> observer) {
    const int id = nextObserver_++;
    observers_.emplace(id, std::move(observer));
    return id;
}

void ClientDataSet::removeObserver(int id) {
    observers_.erase(id);
}

// Signals that rows or fields may have changed as a whole: observers run first, then the data
// listeners get a record change.
void ClientDataSet::notify() {
    for (const auto &[id, observer] : observers_) observer();
    tell(DataEvent::RecordChanged);
}

int ClientDataSet::addDataListener(std::function<void(DataEvent, int)> listener) {
    const int id = nextListener_++;
    listeners_.emplace(id, std::move(listener));
    return id;
}

void ClientDataSet::removeDataListener(int id) {
    listeners_.erase(id);
}

void ClientDataSet::tell(DataEvent event, int field) {
    // A copy: a listener may add or remove listeners while it is told.
    const auto listeners = listeners_;
    // The lookup skips a listener that an earlier one removed during the same round.
    for (const auto &[id, listener] : listeners)
        if (listeners_.count(id)) listener(event, field);
}

// Announces only a real change of state. loadPacket and post set state_ themselves because they
// must rebuild the view before anyone is told.
void ClientDataSet::setState(DataSetState state) {
    if (state_ == state) return;
    state_ = state;
    tell(DataEvent::StateChanged);
}

// Checked when an insert, edit or delete begins, not in post or loadPacket, so a read-only set can
// still be filled and reloaded.
void ClientDataSet::requireWritable() const {
    if (readOnly_)
        throw DataSetError(QStringLiteral("Não é possível modificar um conjunto de dados somente leitura"));
}

}  // namespace qxs::dataset
