/*
 * Links a data set to its field links: events from the one registered listener go out through
 * tellLinks to the attached links. Replacing the data set drops the old listener first, then sends
 * a state and a record event so that links redraw at once.
 */
#include "dataset/data_source.h"

#include <algorithm>

#include "dataset/field_data_link.h"

namespace qxs::dataset {

DataSource::DataSource(ClientDataSet *dataSet) {
    setDataSet(dataSet);
}

DataSource::~DataSource() {
    // Links hear of the lost data set first. The loop then runs over a copy, because
    // setDataSource(nullptr) calls detach, which erases from links_.
    setDataSet(nullptr);
    for (FieldDataLink *link : std::vector<FieldDataLink *>(links_)) link->setDataSource(nullptr);
}

void DataSource::setDataSet(ClientDataSet *dataSet) {
    if (dataSet == dataSet_) return;
    if (dataSet_) dataSet_->removeDataListener(listener_);
    dataSet_ = dataSet;
    listener_ = 0;
    if (dataSet_)
        listener_ = dataSet_->addDataListener([this](DataEvent event, int field) { tellLinks(event, field); });
    tellLinks(DataEvent::StateChanged, -1);
    tellLinks(DataEvent::RecordChanged, -1);
}

DataSetState DataSource::state() const {
    return dataSet_ ? dataSet_->state() : DataSetState::Inactive;
}

void DataSource::edit() {
    // Browse implies a data set, since state() gives Inactive without one.
    if (state() == DataSetState::Browse) dataSet_->edit();
}

void DataSource::attach(FieldDataLink *link) {
    links_.push_back(link);
}

void DataSource::detach(FieldDataLink *link) {
    std::erase(links_, link);
}

void DataSource::tellLinks(DataEvent event, int field) {
    // A copy: a link may be detached while the links are told.
    for (FieldDataLink *link : std::vector<FieldDataLink *>(links_))
        if (std::find(links_.begin(), links_.end(), link) != links_.end()) link->dataEvent(event, field);
}

}  // namespace qxs::dataset
