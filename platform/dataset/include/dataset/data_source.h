#pragma once

// A data source: what controls bind to. It stands between one client data set (which it does not own) and
// the field data links of the controls, and hands the set's events on to them. The set must outlive the
// source, and the source its links' use of it (a link is detached when its source goes).

#include <vector>

#include "dataset/client_data_set.h"

namespace qxs::dataset {

class FieldDataLink;

class DataSource {
public:
    explicit DataSource(ClientDataSet *dataSet = nullptr);
    ~DataSource();
    DataSource(const DataSource &) = delete;
    DataSource &operator=(const DataSource &) = delete;

    ClientDataSet *dataSet() const { return dataSet_; }
    void setDataSet(ClientDataSet *dataSet);
    // The set's state; Inactive without a set.
    DataSetState state() const;
    // Puts a browsing set into edit state; in any other state nothing happens.
    void edit();

private:
    friend class FieldDataLink;
    void attach(FieldDataLink *link);
    void detach(FieldDataLink *link);
    void tellLinks(DataEvent event, int field);

    ClientDataSet *dataSet_ = nullptr;
    int listener_ = 0;
    std::vector<FieldDataLink *> links_;
};

}  // namespace qxs::dataset
