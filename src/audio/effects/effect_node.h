#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "audio/effects/automation.h"
#include "document/audio_effect.h"

namespace audio::effects {

using document::AudioEffect;
namespace doc = document;

// One effect of a rack: the effect with its settings, their automation by parameter index (session
// frames) and whether it runs.
struct RackEntry {
    AudioEffect effect;
    std::map<uint64_t, std::vector<MixPoint>> automation;
    bool enabled = true;
};

// A running effect. Built on the thread that compiles a graph, then used only by the thread that
// renders it: nothing is locked or shared, and nothing allocates once built (the pitch shifter's
// stretcher aside, which also hands each block to a thread of its own and takes it back a block later).
class EffectNode {
  public:
    virtual ~EffectNode() = default;
    // Replaces frames start .. end - 1 of the channels the node handles, in place.
    virtual void process(std::span<std::vector<float>> channels, size_t start, size_t end) = 0;
    // Clears the signal memory; settings stay.
    virtual void reset() = 0;
    // Frames of delay the node adds.
    virtual size_t latency() const { return 0; }
    // False for an index past the kind's last setting; otherwise applies the value from the next
    // processed frame on.
    virtual bool set_param(size_t index, float value) = 0;
    // Takes the settings of a node of the same kind and keeps its own signal memory, so that a graph
    // rebuilt during play carries on where the one it replaces stood; changed settings arrive as a
    // live change would. False, changing nothing, for a node of another kind or one without
    // settings to take.
    virtual bool adopt_settings(const EffectNode&) { return false; }
};

// The automation of one setting, at the output rate.
struct ParamLane {
    uint64_t param = 0;
    AutomationCurve curve;
};

// One entry of a built chain.
struct EffectSlot {
    std::vector<ParamLane> lanes;
    std::unique_ptr<EffectNode> node;
    bool enabled = true;
    // The effect's kind (its index among the effects) and its settings as built, in parameter
    // order: what a running node of the same kind takes on when it carries on in a rebuilt graph.
    size_t kind = 0;
    std::vector<float> settings;
};

// The most channels a node keeps state for; further channels pass through.
inline constexpr size_t kMaxNodeChannels = 8;

}  // namespace audio::effects
