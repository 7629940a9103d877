#pragma once

// A client data set: field definitions, rows with their state and original values, a cursor, the edit
// states, a change log that yields a delta, and the reconcile of an apply's errors. It serves three uses:
// a detached set loaded from a packet and saved by the caller (delta() then mergeChangeLog()), a set
// bound to a server provider (open(), applyUpdates(), execute()), and an in-memory table defined in code
// (createDataSet(), usually with the change log off).

#include <QCborValue>
#include <QList>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "dataset/errors.h"
#include "dataset/field.h"
#include "dataset/packet.h"
#include "db/value.h"
#include "rpc/provider.h"
#include "rtl/datetime.h"

namespace qxs::rpc {
class Client;
}

namespace qxs::dataset {

enum class DataSetState { Inactive, Browse, Edit, Insert };
enum class RowState { Unmodified, Inserted, Modified, Deleted };

// What a reconcile handler decides for a change that the server refused:
//   Skip, Correct: the change stays in the log (to be corrected and sent again);
//   Abort: idem, and no further handler call for this apply;
//   Merge: the change is taken as the row's base data (dropped from the log);
//   Cancel, Refresh: the row returns to the values it had when read (a refresh of the server's current
//   values needs the set to be opened again).
enum class ReconcileAction { Skip, Abort, Merge, Correct, Cancel, Refresh };

// What a data listener (a data source and its links to controls) is told.
enum class DataEvent {
    // The current row or its values changed: a cursor move, a load, a post, a cancel, a delete, a change of
    // the rows or the presentation (field -1), or one field written in the edit buffer (its index).
    RecordChanged,
    StateChanged,  // state() changed, opening and closing included
    UpdateRecord,  // post() starts: controls holding a modified text write it into their fields now
};

struct ReconcileError {
    int change = 0;  // index of the change in the delta
    ChangeKind kind = ChangeKind::Insert;
    qint32 code = 0;
    QString message;
    Cells original;  // the row as read (empty for an insert)
    Cells current;   // the row as changed (empty for a delete)
};

class ClientDataSet;

// Read access to one row's values (filters, reconcile handlers).
class RecordView {
public:
    RecordView(const FieldDefs &fields, const Cells &values) : fields_(fields), values_(values) {}
    const db::Value &value(const QString &name) const;  // throws DataSetError for an unknown field
    bool isNull(const QString &name) const { return value(name).isNull(); }
    QString asString(const QString &name) const;

private:
    const FieldDefs &fields_;
    const Cells &values_;
};

// One field of the current row (the edit buffer while editing). A handle: valid while the data set
// keeps its field definitions.
class Field {
public:
    Field(ClientDataSet &dataSet, int index) : dataSet_(&dataSet), index_(index) {}

    int index() const { return index_; }
    const FieldDef &def() const;
    const QString &name() const { return def().name; }

    const db::Value &value() const;
    bool isNull() const { return value().isNull(); }
    // Texts as the platform shows them: numbers and dates with the format settings, Booleans
    // "True"/"False", NULL as empty text.
    QString asString() const;
    // asString(), or the value written with the field's display format when it has one.
    QString displayText() const;
    qint64 asInteger() const;  // NULL gives 0
    double asFloat() const;
    bool asBoolean() const;
    rtl::DateTime asDateTime() const;  // NULL gives 0
    QByteArray asBytes() const;

    // Writers: only in edit or insert mode (DataSetError otherwise); the value is converted to the
    // field's type (DataSetError when it does not convert).
    void setValue(const db::Value &value);
    // Read with the format settings; empty text is NULL for every type but texts.
    void setAsString(const QString &text);
    void setAsDateTime(rtl::DateTime value);
    void clear() { setValue(db::Value()); }

private:
    ClientDataSet *dataSet_;
    int index_;
};

// The server provider a set is bound to.
struct RemoteProvider {
    rpc::Client *client = nullptr;
    QString className;     // "TdmQxSS"
    QString providerName;  // "dspProcesso"
};

class ClientDataSet {
public:
    ClientDataSet();
    ClientDataSet(const ClientDataSet &) = delete;
    ClientDataSet &operator=(const ClientDataSet &) = delete;
    ~ClientDataSet();

    // ---- Definition and data
    const FieldDefs &fieldDefs() const { return fields_; }
    // Only while inactive.
    void setFieldDefs(const FieldDefs &fields);
    // The field's display format and alignment (presentation only; allowed while open).
    void setDisplayFormat(const QString &fieldName, const QString &format);
    void setAlignment(const QString &fieldName, int alignment);
    // The field's display label and tag (client use only; allowed while open).
    void setDisplayLabel(const QString &fieldName, const QString &label);
    void setTag(const QString &fieldName, int tag);
    // Opens an empty set with the field definitions.
    void createDataSet();
    // Replaces definitions and rows with the packet's; the set opens with an empty change log and
    // afterOpen runs. Display formats of fields of the same name stay.
    void loadPacket(const QCborValue &packet);
    void loadPacket(Packet packet);
    // The rows as they stand now (changes included, deleted rows left out), without a change log.
    Packet data() const;
    QCborValue packet() const { return encodePacket(data()); }
    void close();
    bool isActive() const { return state_ != DataSetState::Inactive; }
    DataSetState state() const { return state_; }

    // ---- Cursor over the visible rows (filter and index applied)
    int recordCount() const { return int(view_.size()); }
    bool isEmpty() const { return view_.empty(); }
    int recNo() const { return cursor_ + 1; }  // 0 when empty
    void setRecNo(int recNo);
    bool bof() const { return bof_; }
    bool eof() const { return eof_; }
    void first();
    void last();
    void next();
    void prior();
    // Moves to the first visible row whose field equals the value; false (cursor kept) when none.
    bool locate(const QString &fieldName, const db::Value &value);
    // Idem over several fields ("A;B"), one value each.
    bool locate(const QString &fieldNames, const Cells &values);
    // Values of a visible row without moving the cursor (0-based row).
    const db::Value &valueAt(int row, int field) const;
    RowState rowStateAt(int row) const;

    // ---- Fields of the current row
    int fieldCount() const { return int(fields_.size()); }
    Field field(const QString &name);  // throws DataSetError for an unknown name
    Field field(int index);
    std::optional<Field> findField(const QString &name);
    RowState rowState() const;  // of the current row

    // ---- Editing
    void append();        // new row at the end (insert mode); onNewRecord runs
    void insert();        // new row before the current one
    void edit();          // on an empty set: append()
    void post();          // beforePost may refuse (PostRefused, state kept); required fields checked
    void cancel();        // drops the edit; afterCancel runs
    void deleteRecord();  // afterDelete runs
    // A read-only set refuses edit(), append(), insert() and deleteRecord() with a DataSetError.
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool on) { readOnly_ = on; }
    // Without a change log every post and delete becomes base data at once.
    bool logChanges() const { return logChanges_; }
    void setLogChanges(bool on) { logChanges_ = on; }

    // ---- Change log
    int changeCount() const;
    Delta deltaData() const;
    QCborValue delta() const { return encodeDelta(deltaData()); }
    void mergeChangeLog();
    void cancelUpdates();
    void revertRecord();  // the current row's change
    // Reconciles the outcome of applying delta() (unchanged log since). When the error count exceeds a
    // limit of 0 or more, the server applied nothing: the whole log stays. Otherwise the changes without
    // error become base data and each failed change goes to onReconcileError (none: it stays in the
    // log). Returns the error count.
    int reconcile(const rpc::ApplyResult &result, int maxErrors);

    // ---- Index and filter
    // Field names separated by ";"; empty: the rows in their natural order.
    void setIndexFieldNames(const QString &names);
    const QString &indexFieldNames() const { return indexText_; }
    void setFilter(std::function<bool(const RecordView &)> filter);
    void setFiltered(bool on);
    bool filtered() const { return filtered_; }

    // The table a detached set's changes are saved to (empty: none); kept across loads.
    void setTableName(const QString &table) { tableName_ = table; }
    const QString &tableName() const { return tableName_; }

    // ---- Remote provider
    void setRemote(const RemoteProvider &remote) { remote_ = remote; }
    const RemoteProvider &remote() const { return remote_; }
    void setCommandText(const QString &text) { commandText_ = text; }
    const QString &commandText() const { return commandText_; }
    QList<rpc::ProviderParam> &params() { return params_; }
    // Sets (or adds) a parameter by name.
    void setParam(const QString &name, rpc::ParamType type, const QCborValue &value);
    const rpc::ProviderParam *findParam(const QString &name) const;
    // Opens through the provider (command text sent when not empty) and runs afterOpen.
    void open();
    // Sends the delta with the error limit (-1: none) and reconciles; returns the error count. Without
    // changes the server is not called.
    int applyUpdates(int maxErrors);
    // Runs the command text with the parameters through the provider; rows affected.
    qint64 execute();

    // ---- Events
    std::function<void(ClientDataSet &)> afterOpen;
    std::function<void(ClientDataSet &)> onNewRecord;
    // A message refuses the post.
    std::function<std::optional<QString>(ClientDataSet &)> beforePost;
    std::function<void(ClientDataSet &)> afterPost;
    std::function<void(ClientDataSet &)> afterDelete;
    std::function<void(ClientDataSet &)> afterCancel;
    std::function<ReconcileAction(ClientDataSet &, const ReconcileError &)> onReconcileError;

    // Observers (grids): told after the rows or the definitions changed (not on cursor moves or edits
    // of the buffer).
    int addObserver(std::function<void()> observer);
    void removeObserver(int id);
    // Data listeners (data sources): told of every event above, cursor moves and buffer writes included.
    // A listener may act on the set while it is told.
    int addDataListener(std::function<void(DataEvent, int field)> listener);
    void removeDataListener(int id);

private:
    friend class Field;
    struct Row {
        quint64 id = 0;
        RowState state = RowState::Unmodified;
        quint64 seq = 0;  // order in the change log
        Cells values;
        Cells original;              // modified and deleted rows
        std::vector<bool> assigned;  // inserted rows: the cells written (even with NULL)
    };

    void requireActive() const;
    void requireBrowse(const char *operation) const;
    const Cells &currentValues() const;
    Cells &editBuffer();
    void assign(int field, db::Value value);
    void startInsert(int storagePosition);
    void rebuildView(std::optional<quint64> keepRow);
    std::optional<quint64> currentRowId() const;
    void clampCursor();
    void eraseRow(quint64 id);
    std::vector<size_t> changedRows() const;  // storage indexes in change-log order
    void notify();  // observers, then listeners (RecordChanged)
    void tell(DataEvent event, int field = -1);
    void setState(DataSetState state);
    void requireWritable() const;
    void moved(int oldCursor);
    std::vector<int> fieldList(const QString &names) const;

    FieldDefs fields_;
    std::vector<Row> rows_;     // natural order, deleted rows included
    std::vector<size_t> view_;  // visible rows: storage indexes
    int cursor_ = -1;
    bool bof_ = true;
    bool eof_ = true;
    DataSetState state_ = DataSetState::Inactive;
    Cells buffer_;
    std::vector<bool> bufferAssigned_;
    int insertAt_ = 0;  // storage position of the row being inserted
    bool logChanges_ = true;
    quint64 nextId_ = 1;
    quint64 nextSeq_ = 1;
    QString indexText_;
    std::function<bool(const RecordView &)> filter_;
    bool filtered_ = false;
    QString tableName_;
    RemoteProvider remote_;
    QString commandText_;
    QList<rpc::ProviderParam> params_;
    std::map<int, std::function<void()>> observers_;
    int nextObserver_ = 1;
    std::map<int, std::function<void(DataEvent, int)>> listeners_;
    int nextListener_ = 1;
    bool readOnly_ = false;
};

}  // namespace qxs::dataset
