/*
 * Turns the session's added pieces into a list of charges and posts only the difference between
 * that list and what the bill's file holds. `update_session_charges` builds the list on the script
 * side and hands it to the store. On the saver's side `before_layout` begins one charge for the
 * net sum, and `after_layout` settles it by whether the layout file was replaced. Serials tell one
 * charge from another, so the two sides need share no other state.
 */
#include "home/session/furniture_charges.hpp"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "home/bill/furniture_bill.hpp"
#include "lib/log.hpp"

namespace marrowick {
namespace {

bool has_serial(std::span<const ChargedPiece> charges, uint64_t serial) {
    return std::any_of(charges.begin(), charges.end(),
                       [serial](const ChargedPiece& charge) { return charge.serial == serial; });
}

// The saver's side: the charges that the bill's file holds, and the change of the save under
// way until it is settled.
class FurnitureChargeWriter final : public LayoutChargeWriter {
public:
    explicit FurnitureChargeWriter(std::string folder) : folder_(std::move(folder)) {}

    Status before_layout(std::span<const ChargedPiece> charges) override {
        target_.assign(charges.begin(), charges.end());
        in_flight_.reset();
        int64_t dollars = 0;
        std::vector<ChargedRow> rows;
        for (const ChargedPiece& charge : charges) {
            if (has_serial(on_file_, charge.serial)) continue;
            dollars += charge.dollars;
            rows.push_back(ChargedRow{charge.key, charge.instance_id, true});
        }
        // Charges on file that the new list lacks are taken back. With serials 1 and 2 on file and
        // 2 and 3 wanted, 3 is added, 1 is subtracted and 2 is left alone.
        for (const ChargedPiece& charge : on_file_) {
            if (has_serial(charges, charge.serial)) continue;
            dollars -= charge.dollars;
            rows.push_back(ChargedRow{charge.key, charge.instance_id, false});
        }
        // A new 300 and a returned 300 cancel out, so no charge is begun. `after_layout` still
        // takes over the new list.
        if (dollars == 0) return {};
        auto begun = begin_layout_charge(folder_, dollars, rows);
        if (!begun) return fail(begun.error());
        in_flight_.emplace(std::move(*begun));
        return {};
    }

    void after_layout(bool replaced) override {
        if (in_flight_) {
            LayoutCharge charge = std::move(*in_flight_);
            in_flight_.reset();
            if (Status settled = settle_layout_charge(std::move(charge), replaced); !settled) {
                logf("furniture: {}", settled.error());
                // The bill's file kept the change: it is what the next save starts from.
                replaced = true;
            }
        }
        // If the layout was not replaced, `on_file_` keeps the old list and the next save works
        // out the same difference again.
        if (replaced) on_file_ = std::move(target_);
        target_.clear();
    }

private:
    std::string folder_;
    std::vector<ChargedPiece> on_file_;
    std::vector<ChargedPiece> target_;
    std::optional<LayoutCharge> in_flight_;
};

}  // namespace

void update_session_charges(LayoutStore& store, const EditSession& session,
                            const HomeLayout& layout) {
    std::vector<ChargedPiece> charges;
    for (const LayoutRow& row : layout.rows) {
        if (row.key.instance_id == 0) continue;
        auto price = session.added_prices.find(row.key.instance_id);
        // Pieces added in an earlier session have no entry in `added_prices`, so they get no
        // charge here.
        if (price == session.added_prices.end() || price->second == 0) continue;
        auto same = std::find_if(store.session_charges.begin(), store.session_charges.end(),
                                 [&](const ChargedPiece& charge) {
                                     return charge.key == layout.key &&
                                            charge.instance_id == row.key.instance_id;
                                 });
        // A piece that stays keeps its charge; one that comes back, an undo undone, is charged
        // anew.
        const uint64_t serial =
            same != store.session_charges.end() ? same->serial : ++store.last_charge_serial;
        charges.push_back(ChargedPiece{serial, layout.key, row.key.instance_id, price->second});
    }
    set_session_charges(store, std::move(charges));
}

std::shared_ptr<LayoutChargeWriter> make_furniture_charge_writer(std::string save_folder) {
    return std::make_shared<FurnitureChargeWriter>(std::move(save_folder));
}

void settle_left_furniture_charge(const LayoutStore& store) {
    // Tells the settling whether the noted piece reached a layout. The first home with the key
    // decides, and a key that no home has counts as not reached.
    settle_left_layout_charge(store.save_folder, [&](uint32_t key, uint64_t instance_id) {
        for (const HomeLayout& home : store.layouts) {
            if (home.key != key) continue;
            return std::any_of(home.rows.begin(), home.rows.end(), [&](const LayoutRow& row) {
                return row.key.instance_id == instance_id;
            });
        }
        return false;
    });
}

}  // namespace marrowick
