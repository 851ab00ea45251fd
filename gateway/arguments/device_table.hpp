// The library's snapshots of the devices and host APIs, released on scope exit.
#ifndef SONO_GATEWAY_DEVICE_TABLE_HPP
#define SONO_GATEWAY_DEVICE_TABLE_HPP

#include "sonocore.h"

namespace sono {

template <typename Table, void (*take)(Table *), void (*give)(Table *)>
class Snapshot {
public:
    Snapshot() { take(&table_); }
    ~Snapshot() { give(&table_); }
    Snapshot(const Snapshot &) = delete;
    Snapshot &operator=(const Snapshot &) = delete;

    const Table &get() const { return table_; }
    void release() { give(&table_); }

private:
    Table table_{};
};

using DeviceTable = Snapshot<sonoDeviceTable, getDeviceTable, releaseDeviceTable>;
using HostApiTable = Snapshot<sonoHostApiTable, getHostApiTable, releaseHostApiTable>;

} // namespace sono

#endif
