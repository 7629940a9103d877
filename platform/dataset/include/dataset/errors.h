#pragma once

#include <QString>
#include <stdexcept>

namespace qxs::dataset {

// An error of a data set (a field that does not exist, a value that does not convert, an operation in
// the wrong state), with its text for the user.
class DataSetError : public std::runtime_error {
public:
    explicit DataSetError(const QString &text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString &text() const { return text_; }

private:
    QString text_;
};

// A packet or delta that does not have the codec's layout.
class PacketError : public DataSetError {
public:
    using DataSetError::DataSetError;
};

// A before-post handler refused the row; the data set stays in edit or insert mode.
class PostRefused : public DataSetError {
public:
    using DataSetError::DataSetError;
};

}  // namespace qxs::dataset
