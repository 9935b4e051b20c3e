// Sections:
//   1. The stock pause menu
//   2. The code: the three functions and the guarded call
//   3. The game's calls
//   4. The game's functions behind the code
#include "game/pause_menu.hpp"

#include <fmt/format.h>

#include <cstring>
#include <stdexcept>

#include "game/code_writer.hpp"

namespace sim {
namespace {

// The game's functions are reached by a jump from code in the image and carry no object pointer,
// so they find their `PauseMenu` here. The last one made takes the place.
std::atomic<PauseMenu*> current_menu{nullptr};

// The other arguments of the game's calls, which the functions must get back as they were.
constexpr uint64_t kLoadFirst = 0x7E1D00000000A001;
constexpr uint64_t kLoadSecond = 0x0000000300000002;
constexpr uint64_t kLoadFifth = 0x5555AAAA00000005;
constexpr uint64_t kLoadSixth = 0x6666000000000006;
constexpr uint64_t kEventFirst = 0x0E0E00000000E001;
constexpr uint64_t kEventFourth = 0x0E0E00000000E004;
constexpr uint64_t kActionSecond = 0xAC7100000000A002;
// The high halves of the 32-bit size and channel.
constexpr uint64_t kSizeNoise = 0xC3C3C3C300000000;
// The low half is zero, so an OR leaves the hash whole: channel 0x12345678 travels as
// 0x5A5A5A5A12345678.
constexpr uint64_t kChannelNoise = 0x5A5A5A5A00000000;
constexpr uint8_t kPayloadNoise = 0xB6;
// The value put into the record. `pause_menu::kActionRecordWord`, of the same name, is the place
// in the record where the constructor writes it.
constexpr uint32_t kActionRecordWord = 0x00C0FFEE;
constexpr size_t kActionRecordSize = 64;
constexpr uint64_t kGuardSeed = 0x3E70000000D00000;

// ---- 1. The stock pause menu -----------------------------------------------------------------

MenuNode icon_image(std::string_view name, std::string_view texture) {
    return menu_element(
        "Image", "UIImage",
        {menu_text("Name", name),
         menu_container("SpecializedLayoutParams", {menu_text("scaleMode", "SCALE_TO_FIT")}),
         menu_container("BindingSet", {menu_text("Tint", "COLOR_WHITE")}),
         menu_text("TextureDictionary", "pause_icons"), menu_text("Texture", texture)});
}

// A row; an icon width of 0 makes a row without an icon.
MenuNode row(std::string_view name, std::string_view label, std::vector<MenuNode> action,
             std::string_view texture, double icon_width) {
    // Every row's action node bears this same name, so a search by its hash has to start at one
    // row, as `choose_row` does, and not at the whole tree.
    std::vector<MenuNode> action_children{menu_text("Name", kActionNodeName)};
    for (MenuNode& part : action)
        action_children.push_back(std::move(part));
    MenuNode made = menu_element(
        "Row", "UIMenuButton",
        {menu_text("Name", name), menu_container("LayoutParams", {menu_number("height", 48)}),
         menu_element("Label", "UIText",
                      {menu_text("Name", kLabelNodeName), menu_text("Text", label)}),
         menu_container("Action", std::move(action_children))});
    // An exact comparison is enough here, since a small menu passes a literal 0 and no computed
    // width.
    if (icon_width == 0) return made;
    made.children.push_back(menu_element(
        "Icon", "UIPanel",
        {menu_text("Name", kIconNodeName),
         menu_container("LayoutParams",
                        {menu_number("width", icon_width), menu_number("height", 64)}),
         menu_container("Children",
                        {icon_image("IMG_Icon", texture),
                         icon_image("IMG_Icon_Focused", std::string(texture) + "_focused")})}));
    return made;
}

// Such an action has no `ScriptEventOp`, which is how `choose_row` tells it from a script event
// and answers none.
std::vector<MenuNode> to_subscreen(std::string_view subscreen) {
    return {menu_container("FlowOp", {menu_text("Target", subscreen)}),
            menu_container("SubscreenLink", {menu_text("Subscreen", subscreen)})};
}

// Channel and parameter stand in the tree as text. `choose_row` hashes them when the row is
// chosen, so a changed text changes the event that is sent.
std::vector<MenuNode> script_event(std::string_view channel, std::string_view parameter) {
    return {menu_container("FlowOp", {menu_text("Target", "NONE")}),
            menu_container("ScriptEventOp", {menu_text("EventChannel", channel),
                                             menu_text("HashParameter", parameter)})};
}

// The backdrop's raw node, which pads the data to a size.
MenuNode* padding_of(MenuNode& root) {
    // Walks menu node, `Children`, `Backdrop` and takes the first child; a missing step gives
    // null. The pointer leads into the caller's tree, so it holds as long as the backdrop's
    // children are not moved.
    MenuNode* menu = find_menu_node(root, pause_menu::kMenuHash);
    MenuNode* children = menu == nullptr ? nullptr : find_menu_child(*menu, "Children");
    MenuNode* backdrop = children == nullptr ? nullptr : find_menu_child(*children, "Backdrop");
    if (backdrop == nullptr || backdrop->children.empty()) return nullptr;
    return &backdrop->children.front();
}

}  // namespace

MenuNode make_stock_pause_menu(const StockMenu& menu) {
    // Settings keeps its icon in a small menu, while the other rows get width 0 and so no icon
    // holder.
    const double settings_width = menu.icon_width;
    const double width = menu.small ? 0 : menu.icon_width;
    std::vector<MenuNode> rows{
        row("PauseRowResume", "PM_RESUME", to_subscreen("RESUME"), "resume", width),
        row("PauseRowMap", "PM_MAP", to_subscreen("MAP"), "map", width),
        row("PauseRowJournal", "PM_JOURNAL", to_subscreen("JOURNAL"), "journal", width),
        row("PauseRowGallery", "PM_GALLERY", to_subscreen("GALLERY"), "gallery", width),
        row("PauseRowHelp", "PM_HELP", to_subscreen("HELP"), "help", width),
        row(kSettingsRowName, "PM_SETTINGS", to_subscreen("SETTINGS"), "settings", settings_width),
    };
    // Six rows are there already and the counter always follows: 6 + 1 + 1 makes 8, and 6 + 1
    // makes 7. Any other count is refused.
    if (menu.rows == 8) {
        rows.push_back(row(kCloakhallRowName, "PM_CLOAKHALL", script_event("CLOAKHALL", "OPEN"),
                           "cloakhall", width));
    } else if (menu.rows != 7) {
        throw std::invalid_argument("a stock pause menu has 7 or 8 rows");
    }
    // The counter goes last, so its position is 6 in a menu of seven rows and 7 in one of eight.
    rows.push_back(row(kCounterRowName, "PM_COUNTER", script_event("PAUSE_MENU", "Counter_Open"),
                       "counter", width));
    // The empty raw node must stay the backdrop's first child: `padding_of` takes that one, and
    // `write_stock_pause_menu` throws without it.
    return menu_element(
        "Screen", "UIScreen",
        {menu_text("Name", kScreenNodeName),
         menu_container("LayoutParams", {menu_number("width", 1920), menu_number("height", 1080)}),
         menu_container(
             "Children",
             {menu_element(
                 "Page", "UIPage",
                 {menu_text("Name", kMenuNodeName),
                  menu_container(
                      "Children",
                      {menu_element(
                           "Title", "UIText",
                           {menu_text("Name", "PauseTitle"), menu_text("Text", "PM_TITLE")}),
                       menu_element("Navigation", "UIList",
                                    {menu_text("Name", kNavigationNodeName),
                                     menu_container("LayoutParams", {menu_number("spacing", 6)}),
                                     menu_container("Children", std::move(rows))}),
                       menu_container("Backdrop", {menu_raw({})})})})})});
}

std::vector<uint8_t> write_stock_pause_menu(const MenuNode& root, std::optional<size_t> size) {
    // The padding goes into a copy, so the caller can write the same tree again at another size.
    MenuNode tree = root;
    MenuNode* padding = padding_of(tree);
    if (padding == nullptr) throw std::invalid_argument("the menu has no backdrop to pad");
    // Bytes left in the raw node would count towards the bare size measured next.
    padding->payload.clear();
    std::vector<uint8_t> data = write_menu_tree(tree);
    if (!size) return data;
    // An equal size passes and adds no padding. With a bare tree of 5000 bytes and a size of
    // 16384, the loop adds 11384 bytes, the letters A to Z over and over. `data` keeps its bare
    // size while the payload grows, so the bound stays fixed.
    if (*size < data.size()) throw std::invalid_argument("the menu is larger than that size");
    // The raw node's length field is there already: each byte of padding adds one byte.
    for (size_t i = 0; padding->payload.size() < *size - data.size(); ++i)
        padding->payload.push_back(static_cast<uint8_t>(0x41 + i % 26));
    // Writes the tree a second time, now with the payload filled; the check after it catches a
    // format in which a payload byte does not cost exactly one byte.
    data = write_menu_tree(tree);
    if (data.size() != *size) throw std::logic_error("the padded menu missed its size");
    return data;
}

std::vector<MenuNode>* navigation_rows(MenuNode& root) {
    // The navigation holder is searched under the menu's node, so one elsewhere in the tree is not
    // taken. The pointer returned belongs to the tree and ends with it.
    MenuNode* menu = find_menu_node(root, pause_menu::kMenuHash);
    MenuNode* holder =
        menu == nullptr ? nullptr : find_menu_node(*menu, pause_menu::kNavigationHash);
    MenuNode* rows = holder == nullptr ? nullptr : find_menu_child(*holder, "Children");
    return rows == nullptr ? nullptr : &rows->children;
}

const std::vector<MenuNode>* navigation_rows(const MenuNode& root) {
    // The cast lets both overloads share one search; the rows come back const.
    return navigation_rows(const_cast<MenuNode&>(root));
}

// ---- 2. The code: the three functions and the guarded call -----------------------------------

PauseMenu* PauseMenu::current() {
    return current_menu.load();
}

PauseMenu::PauseMenu(GameImage& image)
    : image_(image), registers_(image, kGuardSeed), action_record_(kActionRecordSize, 0xA7) {
    // Sets the word at its place in a record otherwise filled with 0xA7. The vector is not resized
    // afterwards, so `act` hands over the same address on each call.
    std::memcpy(action_record_.data() + pause_menu::kActionRecordWord, &kActionRecordWord, 4);
    write_code();
    // Published after the code is written, so a thread that finds the menu here also finds its
    // functions in place.
    current_menu.store(this);
}

PauseMenu::~PauseMenu() {
    // The exchange needs a variable it can overwrite when it fails. If menu B was made after menu
    // A, ending A finds B here and leaves it current.
    PauseMenu* self = this;
    current_menu.compare_exchange_strong(self, nullptr);
}

void PauseMenu::write_code() {
    // Each function: its prologue, then the double's own code that undoes it (and, for the
    // pause-menu function, gives back the two arguments it moved) and jumps to C++.
    CodeWriter action(image_, pause_menu::kActionFunction);
    // The arguments must go back to rcx and rdx before the pops, which overwrite rdi and rsi with
    // the caller's values.
    action.pattern(pause_menu::kActionPattern).mov(Reg::rcx, Reg::rdi).mov(Reg::rdx, Reg::rsi);
    // Frees 0x30 bytes and three pushed registers, 0x48 in all, which brings rsp back to the
    // return address.
    action.add_rsp(0x30).pop(Reg::rbx).pop(Reg::rdi).pop(Reg::rsi);
    // A jump and not a call: with the stack as it was on entry, the C++ function finds its return
    // address and shadow space in place and returns straight to the game's caller.
    action.jmp_abs(address_of(&PauseMenu::game_action));

    CodeWriter event(image_, pause_menu::kEventDispatch);
    // Frees 0x178 bytes and eight registers, 0x1B8 in all. No argument is moved back, so this
    // relies on the prologue leaving rcx, rdx, r8 and r9 alone.
    event.pattern(pause_menu::kEventPattern).add_rsp(0x178);
    event.pop(Reg::rbx).pop(Reg::rbp).pop(Reg::rdi).pop(Reg::rsi);
    event.pop(Reg::r12).pop(Reg::r13).pop(Reg::r14).pop(Reg::r15);
    event.jmp_abs(address_of(&PauseMenu::game_event));

    CodeWriter load(image_, pause_menu::kTreeLoad);
    // The 32-bit magic follows the pattern's bytes, and the undoing code starts after it. The
    // stack must come back by exactly 0x138 + 4 * 8 = 0x158 bytes, or `game_load` would read its
    // fifth and sixth arguments from the wrong places.
    load.pattern(pause_menu::kTreeLoadPattern).u32(pause_menu::kTreeMagic).add_rsp(0x138);
    load.pop(Reg::rbx).pop(Reg::rdi).pop(Reg::rsi).pop(Reg::r14);
    load.jmp_abs(address_of(&PauseMenu::game_load));

    // The game's call of one of them: six arguments from the cells (two on the stack above the
    // shadow space), the function's address from the cell after them, its answer into the last.
    cells_ = image_.alloc_data(8 * 8);
    constexpr size_t kRoom = 1024;
    caller_ = image_.alloc_stub(kRoom);
    CodeWriter call(image_, caller_);
    // The guard's code encloses the whole call: it enters before the stack is lowered and leaves
    // after it is raised again.
    registers_.write_enter(call);
    // 0x20 bytes of shadow space and two stack arguments of 8 bytes each.
    call.sub_rsp(0x30);
    call.mov_load_rip(Reg::rcx, cells_).mov_load_rip(Reg::rdx, cells_ + 8);
    call.mov_load_rip(Reg::r8, cells_ + 16).mov_load_rip(Reg::r9, cells_ + 24);
    // rax carries both stack arguments and then the target, as it holds no argument in this
    // convention; the four registers loaded before stay untouched.
    call.mov_load_rip(Reg::rax, cells_ + 32).mov_store_rsp(0x20, Reg::rax);
    call.mov_load_rip(Reg::rax, cells_ + 40).mov_store_rsp(0x28, Reg::rax);
    call.mov_load_rip(Reg::rax, cells_ + 48).call_reg(Reg::rax);
    // The answer is saved before the guard's leaving code, which may use rax.
    call.mov_store_rip(cells_ + 56, Reg::rax).add_rsp(0x30);
    registers_.write_leave(call);
    // Code that ends exactly at the room's end still fits.
    if (call.offset() > caller_ + kRoom)
        throw std::logic_error("the game's call runs past its room");
}

uint64_t PauseMenu::call(uint64_t offset, const std::array<uint64_t, 6>& arguments) {
    uint64_t answer = 0;
    // The job writes the local `answer` and reads `arguments` by reference, so `run` has to return
    // after the job is done.
    ui_thread_.run([&] {
        {
            // The lock ends with this block, before the game's function runs: that function takes
            // the same mutex on this same thread and would deadlock.
            std::lock_guard lock(mutex_);
            passed_ = arguments;
        }
        for (size_t i = 0; i < arguments.size(); ++i)
            image_.put<uint64_t>(cells_ + 8 * i, arguments[i]);
        // The target is the function's entry in the image, so a detour placed there is met as in a
        // call of the game's own.
        image_.put<uint64_t>(cells_ + 48, image_.address(offset));
        using Caller = void(__attribute__((ms_abi))*)();
        reinterpret_cast<Caller>(image_.address(caller_))();
        answer = image_.get<uint64_t>(cells_ + 56);
        std::lock_guard lock(mutex_);
        // Locked again because `faults` may read the set from another thread. Being a set, it
        // names a register once however many calls changed it.
        registers_.check(register_faults_);
    });
    return answer;
}

// ---- 3. The game's calls ---------------------------------------------------------------------

uint64_t PauseMenu::load_tree(std::span<const uint8_t> data) {
    // The game's own buffer, on its heap.
    const std::vector<uint8_t> buffer(data.begin(), data.end());
    const auto address = reinterpret_cast<uint64_t>(buffer.data());
    // The OR needs a size below 2^32: 16384 is passed as 0xC3C3C3C300004000. The buffer lives
    // until `call` returns, and `game_load` copies what it needs by then.
    return call(pause_menu::kTreeLoad, {kLoadFirst, kLoadSecond, address,
                                        kSizeNoise | buffer.size(), kLoadFifth, kLoadSixth});
}

uint64_t PauseMenu::send_event(uint32_t channel, uint32_t word, uint32_t parameter) {
    std::vector<uint8_t> payload(pause_menu::kEventPayloadSize, kPayloadNoise);
    std::memcpy(payload.data() + pause_menu::kEventWordAt, &word, 4);
    std::memcpy(payload.data() + pause_menu::kEventParameterAt, &parameter, 4);
    // The dispatch takes four arguments; the two zeros just fill the cells of the stack arguments.
    return call(pause_menu::kEventDispatch,
                {kEventFirst, kChannelNoise | channel, reinterpret_cast<uint64_t>(payload.data()),
                 kEventFourth, 0, 0});
}

uint64_t PauseMenu::act() {
    return call(pause_menu::kActionFunction,
                {reinterpret_cast<uint64_t>(action_record_.data()), kActionSecond, 0, 0, 0, 0});
}

std::optional<uint64_t> PauseMenu::choose_row(size_t position) {
    std::optional<MenuNode> tree;
    {
        // The lock must be gone before `send_event`, which waits for a job on the UI thread that
        // takes this mutex.
        std::lock_guard lock(mutex_);
        if (loads_.empty()) throw std::logic_error("no pause menu was loaded");
        // Parses the bytes that reached the load function, not those given to `load_tree`, so rows
        // changed on the way can be chosen.
        tree = read_menu_tree(loads_.back().data);
    }
    if (!tree) throw std::logic_error("the last tree loaded is not one");
    const std::vector<MenuNode>* rows = navigation_rows(*tree);
    if (rows == nullptr || position >= rows->size()) throw std::out_of_range("no such row");
    const MenuNode* action = find_menu_node((*rows)[position], pause_menu::kActionHash);
    const MenuNode* event = action == nullptr ? nullptr : find_menu_child(*action, "ScriptEventOp");
    if (event == nullptr) return std::nullopt;
    const std::optional<std::string> channel = menu_child_text(*event, "EventChannel");
    const std::optional<std::string> parameter = menu_child_text(*event, "HashParameter");
    if (!channel || !parameter) return std::nullopt;
    // For the counter's stock row this sends the hash of `PAUSE_MENU` as the channel and that of
    // `Counter_Open` as the parameter.
    return send_event(menu_hash(*channel), pause_menu::kScriptEventWord, menu_hash(*parameter));
}

std::vector<std::string> PauseMenu::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<TreeLoad> PauseMenu::loads() const {
    std::lock_guard lock(mutex_);
    return loads_;
}

std::vector<MenuEvent> PauseMenu::events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

std::vector<std::string> PauseMenu::faults() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> all;
    // Register faults come first, in the set's sorted order, then the argument faults in the order
    // they happened.
    for (const std::string& reg : register_faults_)
        all.push_back(fmt::format("a call of the pause menu's functions did not keep {}", reg));
    all.insert(all.end(), faults_.begin(), faults_.end());
    return all;
}

// The caller holds `mutex_`; locking it here would deadlock the game's functions, which hold it
// through their checks.
void PauseMenu::add_fault(std::string fault) {
    faults_.push_back(std::move(fault));
}

void PauseMenu::check_argument(const char* what, uint64_t got, uint64_t expected) {
    if (got != expected) {
        add_fault(fmt::format("{} reached the game as {:#x}, not {:#x}", what, got, expected));
    }
}

// ---- 4. The game's functions behind the code -------------------------------------------------

uint64_t PauseMenu::game_load(uint64_t first, uint64_t second, uint64_t data, uint64_t size,
                              uint64_t fifth, uint64_t sixth) {
    PauseMenu* self = current();
    if (self == nullptr) return 0;
    std::lock_guard lock(self->mutex_);
    const std::array<uint64_t, 6>& passed = self->passed_;
    // Data and size are left out of these checks, since a changed tree may come in another buffer;
    // `own_data` records whether it did.
    self->check_argument("the load's first argument", first, passed[0]);
    self->check_argument("the load's second argument", second, passed[1]);
    self->check_argument("the load's fifth argument", fifth, passed[4]);
    self->check_argument("the load's sixth argument", sixth, passed[5]);
    // The game reads the size's 32 bits and the data it is handed.
    const auto bytes = static_cast<uint32_t>(size);
    const auto* at = reinterpret_cast<const uint8_t*>(data);
    self->calls_.push_back("load");
    // The bytes are copied because their buffer may be gone once the load returns.
    self->loads_.push_back({std::vector<uint8_t>(at, at + bytes), data == passed[2]});
    // Counted after the push, so the first load answers 0x10AD00000000002B and each later one a
    // different value.
    return kLoadAnswer + self->loads_.size();
}

uint64_t PauseMenu::game_event(uint64_t first, uint64_t channel, uint64_t payload,
                               uint64_t fourth) {
    PauseMenu* self = current();
    if (self == nullptr) return 0;
    std::lock_guard lock(self->mutex_);
    self->check_argument("the event's first argument", first, self->passed_[0]);
    // Compares all 64 bits, so a channel whose noise was cut off or cleared on the way is a fault,
    // even with the right hash.
    self->check_argument("the event's channel", channel, self->passed_[1]);
    self->check_argument("the event's payload", payload, self->passed_[2]);
    self->check_argument("the event's fourth argument", fourth, self->passed_[3]);
    // Keeps the low 32 bits: 0x5A5A5A5A12345678 becomes 0x12345678 again.
    MenuEvent event{static_cast<uint32_t>(channel), 0, 0};
    // Copied bytewise, so the payload's address needs no alignment.
    std::memcpy(&event.word, reinterpret_cast<const uint8_t*>(payload) + pause_menu::kEventWordAt,
                4);
    std::memcpy(&event.parameter,
                reinterpret_cast<const uint8_t*>(payload) + pause_menu::kEventParameterAt, 4);
    self->calls_.push_back("event");
    self->events_.push_back(event);
    return kEventAnswer;
}

uint64_t PauseMenu::game_action(uint64_t record, uint64_t second) {
    PauseMenu* self = current();
    if (self == nullptr) return 0;
    std::lock_guard lock(self->mutex_);
    // Both values went through rdi and rsi in the prologue, so this also shows that the code in
    // the image gave them back. The record's contents are not read.
    self->check_argument("the pause-menu function's record", record, self->passed_[0]);
    self->check_argument("the pause-menu function's second argument", second, self->passed_[1]);
    self->calls_.push_back("action");
    return kActionAnswer;
}

}  // namespace sim
