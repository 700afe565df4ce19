#pragma once
// What a navigator asks of the data-aware controls on its data source. Its buttons never take
// the focus, so a control may still hold typed text that is not in the record yet: it hands
// that over before the navigator acts. After "+" the first control (in tab order) that can
// take the new row's typing puts the cursor there.
class TDataSource;

class DataControl {
public:
    virtual ~DataControl() = default;
    virtual TDataSource* controlSource() const = 0;
    // Writes text typed but not yet written into the record.
    virtual void handOver() = 0;
    // Puts the cursor where typing goes into the current record; false when it cannot.
    virtual bool takeTyping() = 0;
};
