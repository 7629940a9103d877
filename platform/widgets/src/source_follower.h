#pragma once

// What a grid or a navigator needs to follow its data source: the source's current data set, and a call
// whenever the source gets another set (set, replaced or taken away) or the source itself goes. It rides on
// a field data link without a field, so the source tells it as it tells the data-aware edits.

#include <functional>

#include "dataset/data_source.h"
#include "dataset/field_data_link.h"

namespace qxs::widgets {

class SourceFollower {
public:
    // changed runs after the source's set became another one; not while setDataSource itself runs.
    SourceFollower(QObject *control, std::function<void()> changed) : link_(control), changed_(std::move(changed)) {
        link_.onDataChange = [this] { check(); };
    }

    // The source; nullptr once it went.
    dataset::DataSource *dataSource() const { return link_.dataSource(); }
    void setDataSource(dataset::DataSource *source) {
        attaching_ = true;
        link_.setDataSource(source);
        attaching_ = false;
        seen_ = currentSet();
    }
    // The set shown: the source's set, or nullptr.
    dataset::ClientDataSet *dataSet() const { return seen_; }

private:
    dataset::ClientDataSet *currentSet() const {
        return link_.dataSource() ? link_.dataSource()->dataSet() : nullptr;
    }
    void check() {
        if (attaching_ || currentSet() == seen_) return;
        seen_ = currentSet();
        changed_();
    }

    dataset::FieldDataLink link_;
    std::function<void()> changed_;
    dataset::ClientDataSet *seen_ = nullptr;
    bool attaching_ = false;
};

}  // namespace qxs::widgets
