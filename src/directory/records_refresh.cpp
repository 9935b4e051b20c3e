#include "directory/records_refresh.hpp"

#include "buy/ledger_checks.hpp"
#include "owned/owned_keys.hpp"
#include "settings/settings.hpp"

namespace marrowick {

DirectoryRecordsHandle refresh_directory_records() {
    auto records = std::make_shared<DirectoryRecords>();
    if (!visible_owned_keys()) return records;
    records->ownership_unavailable = false;
    if (auto funds = read_buyer_funds()) {
        records->funds = DirectoryFunds{funds->payer, funds->balance, funds->credit};
    }
    records->settings = *read_settings();
    return records;
}

}  // namespace marrowick
