// Plans every rewrite of REMOVE.DAT over arbitrary old bytes (the first
// byte chooses the rewrite, the platform's case and whether the old
// installation is the target) and writes the plan out through the writer.
// Checks that records are kept in file order and exactly once at most, that
// only terminated records are acted on, that a shortcut is deleted only by
// a full path ending in .lnk or .url, and that the records written are the
// old ones byte for byte.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "companions/common/remove_records.h"
#include "companions/common/remove_writer.h"
#include "fuzz/fuzz_paths.h"

namespace {

constexpr int32_t kRewriteKinds = kRewriteAddManual + 1;

class MemoryTarget final : public RemoveDatTarget {
public:
    bool BeginReplacement() override { return true; }
    bool Write(const uint8_t* bytes, int32_t count) override {
        written.insert(written.end(), bytes, bytes + count);
        return true;
    }
    bool CommitReplacement() override { return true; }
    void AbandonReplacement() override {}
    std::vector<uint8_t> written;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const RemoveRewriteKind kind = static_cast<RemoveRewriteKind>(data[0] % kRewriteKinds);
    const bool isNT = (data[0] & 0x10) != 0;
    const bool sameDirectory = (data[0] & 0x20) != 0;
    const uint8_t* old = data + 1;
    const size_t oldSize = size - 1;
    const int32_t count = RemoveRecordCount(oldSize);
    RemoveRewritePlan plan;
    if (!PlanRemoveRewrite(old, oldSize, kind, isNT, sameDirectory, &plan)) return 0;
    Check(plan.keptCount + plan.actionCount <= count);
    for (int32_t i = 0; i < plan.keptCount; ++i) {
        Check(plan.kept[i] >= 0 && plan.kept[i] < count);
        Check(i == 0 || plan.kept[i] > plan.kept[i - 1]);
    }
    for (int32_t i = 0; i < plan.actionCount; ++i) {
        const RemoveAction& action = plan.actions[i];
        Check(action.record >= 0 && action.record < count);
        const RemoveRecordView record = RemoveRecordAt(old, action.record);
        Check(record.terminated);
        if (action.kind == kRemoveDeleteShortcut) {
            Check(IsDeletableShortcutPath(record.Payload(), record.PayloadLength()));
        } else {
            Check(action.slot >= 0 && action.slot < kRemoveClassSlots);
        }
    }
    for (int32_t slot = 0; slot < kRemoveClassSlots; ++slot) {
        if (plan.classRecord[slot] >= 0) Check(RemoveRecordAt(old, plan.classRecord[slot]).terminated);
    }
    MemoryTarget target;
    RemoveDatWriter writer;
    writer.Create(&target);
    for (int32_t i = 0; i < plan.keptCount; ++i) {
        Check(writer.AppendRecord(RemoveRecordAt(old, plan.kept[i]).bytes) == kRemoveAppended);
    }
    Check(writer.Close());
    Check(target.written.size() == static_cast<size_t>(plan.keptCount) * kRemoveRecordSize);
    for (int32_t i = 0; i < plan.keptCount; ++i) {
        Check(memcmp(target.written.data() + static_cast<size_t>(i) * kRemoveRecordSize,
                     RemoveRecordAt(old, plan.kept[i]).bytes, kRemoveRecordSize) == 0);
    }
    return 0;
}
