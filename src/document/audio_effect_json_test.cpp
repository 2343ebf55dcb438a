/*
 * Checks the JSON form of effects from both sides and then the rack operations built on it. The
 * reading tests cover defaults, the two accepted forms and a table of refused inputs; the writing
 * tests pin exact text, since member order and number spelling are part of the format. A round
 * trip over every kind joins the two halves. The rack tests look mainly at what happens to the
 * track's other keys and to a rack that fails to read.
 */
#include "document/audio_effect_json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "document/json_test_util.h"

namespace document {
namespace {

using testing::js;
using testing::text;

AudioEffect read_ok(std::string_view json_text) {
    auto effect = read_audio_effect_json(js(json_text));
    EXPECT_TRUE(effect) << json_text << ": " << (effect ? "" : effect.error().message);
    // A failed read yields a default AudioEffect, which is a Gain. A caller that then asks for
    // another kind with std::get gets an exception on top of the recorded failure.
    return effect ? *effect : AudioEffect{};
}

TEST(AudioEffectJson, ReadsKindsWithDefaultsForMissingSettings) {
    EXPECT_EQ(read_ok("{'effect':'gain'}"), AudioEffect(Gain{}));
    EXPECT_TRUE(std::get<Invert>(read_ok("{'effect':'invert'}")).on);

    // The unknown member comes first and "effect" last, so this passes only if member order is
    // free and strangers are ignored.
    Compressor c = std::get<Compressor>(read_ok("{'note':'x','ratio':4,'effect':'compressor'}"));
    Compressor expected;
    expected.ratio = 4.0f;
    EXPECT_EQ(c, expected);

    Phaser p = std::get<Phaser>(read_ok("{'effect':'phaser','stages':6,'rate_hz':1}"));
    EXPECT_EQ(p.stages, 6u);
    EXPECT_EQ(p.rate_hz, 1.0f);

    EXPECT_EQ(std::get<Filter>(read_ok("{'effect':'filter','kind':'Notch'}")).kind, FilterKind::Notch);
    // An enum setting has three accepted spellings: the bare name, the name as a key with null,
    // and the name as a key with an empty object.
    EXPECT_EQ(std::get<Filter>(read_ok("{'effect':'filter','kind':{'Notch':null}}")).kind, FilterKind::Notch);
    EXPECT_EQ(std::get<Filter>(read_ok("{'effect':'filter','kind':{'BandPass':{}}}")).kind,
              FilterKind::BandPass);
    EXPECT_EQ(std::get<ChannelMixer>(read_ok("{'effect':'channel_mixer','mode':'Width'}")).mode,
              ChannelMixMode::Width);
    EXPECT_EQ(std::get<Filter>(read_ok("{'effect':'filter'}")).q, 0.707f);
}

TEST(AudioEffectJson, ReadsTheArrayForm) {
    // Gives one of echo's four settings; comparing the whole record shows that the other three
    // kept their defaults.
    Echo e = std::get<Echo>(read_ok("['echo',500]"));
    Echo expected;
    expected.delay_ms = 500.0f;
    EXPECT_EQ(e, expected);
    EXPECT_EQ(read_ok("['invert',false]"), AudioEffect(Invert{false}));
    EXPECT_EQ(read_ok("['pitch_shift']"), AudioEffect(PitchShift{}));
}

TEST(AudioEffectJson, RefusesWhatDoesNotFit) {
    // Several entries sit just outside what is accepted: 4294967296 is one more than a 32-bit
    // unsigned integer holds, 6.0 and 6e0 are whole but not written as integers, "notch" differs
    // only in case, "Notch" is a filter kind and not a mix mode, and the long echo array has five
    // settings for four keys.
    for (std::string_view bad : {
             "'gain'",
             "3",
             "null",
             "true",
             "{'db':3}",
             "{'effect':'Gain'}",
             "{'effect':'gain_db'}",
             "{'effect':3}",
             "{'effect':'phaser','stages':6.0}",
             "{'effect':'phaser','stages':6e0}",
             "{'effect':'phaser','stages':-1}",
             "{'effect':'phaser','stages':4294967296}",
             "{'effect':'gain','db':'loud'}",
             "{'effect':'gain','db':[1]}",
             "{'effect':'echo','ping_pong':0}",
             "{'effect':'echo','ping_pong':null}",
             "{'effect':'filter','kind':'notch'}",
             "{'effect':'filter','kind':{'Notch':1}}",
             "{'effect':'filter','kind':{'Notch':null,'Swap':null}}",
             "{'effect':'filter','kind':2}",
             "{'effect':'channel_mixer','mode':'Notch'}",
             "[]",
             "[3]",
             "['echo',500,0.4,0.35,false,1]",
             "['echo','far']",
         }) {
        EXPECT_FALSE(read_audio_effect_json(js(bad))) << bad;
    }
}

TEST(AudioEffectJson, ANonFiniteNumberReadsAsTheDefault) {
    // 1e300 is beyond the 32-bit range; null is how the writer puts down a non-finite number.
    EXPECT_EQ(std::get<Gain>(read_ok("{'effect':'gain','db':1e300}")).db, 0.0f);
    // The negative side matters separately, as narrowing could otherwise leave negative infinity
    // in the record.
    EXPECT_EQ(std::get<Gain>(read_ok("{'effect':'gain','db':-1e300}")).db, 0.0f);
    EXPECT_EQ(std::get<Gain>(read_ok("{'effect':'gain','db':null}")).db, 0.0f);
    // In the array form null still occupies its place: room falls back to 0.6 and the 0.5 after it
    // lands in damping.
    EXPECT_EQ(std::get<Reverb>(read_ok("['reverb',null,0.5]")).room, 0.6f);
    EXPECT_EQ(std::get<Reverb>(read_ok("['reverb',null,0.5]")).damping, 0.5f);

    Gain infinite;
    infinite.db = INFINITY;
    json::Value written = write_audio_effect_json(infinite);
    EXPECT_EQ(text(written), "{'effect':'gain','db':null}");
    // The infinity itself is not recovered. It leaves as null and returns as the default of 0.
    EXPECT_EQ(read_ok(json::to_text(written)), AudioEffect(Gain{}));
}

TEST(AudioEffectJson, WritesEveryMemberInOrderWithWidenedNumbers) {
    // 0.6 has no exact 32-bit form, so its nearest float shows its extra digits when widened,
    // whereas 0.25 is exact and stays short.
    EXPECT_EQ(json::to_text(write_audio_effect_json(Reverb{})),
              R"({"effect":"reverb","room":0.6000000238418579,"damping":0.4000000059604645,)"
              R"("predelay_ms":20.0,"width":1.0,"wet":0.25,"dry":1.0})");
    EXPECT_EQ(text(write_audio_effect_json(Filter{})),
              "{'effect':'filter','kind':'HighPass','freq_hz':100.0,"
              "'q':0.7070000171661377,'steep':false}");
    // harmonics must appear as 6 and not 6.0, because the reader refuses an integer setting
    // written with a fraction; the floats beside it do carry the .0.
    EXPECT_EQ(text(write_audio_effect_json(HumRemoval{})),
              "{'effect':'hum_removal','mains_hz':50.0,'harmonics':6,'q':30.0}");
    EXPECT_EQ(text(write_audio_effect_json(ChannelMixer{ChannelMixMode::RightOnly, 0.5f})),
              "{'effect':'channel_mixer','mode':'RightOnly','width':0.5}");
}

// Every kind with settings away from their defaults comes back bit for bit, through text too.
TEST(AudioEffectJson, WhatIsWrittenReadsBackTheSame) {
    // Changes the first, a middle and the last of the seventeen settings, so keys that slipped
    // against their fields would show up in the comparison.
    Equalizer eq;
    eq.high_pass = true;
    eq.band2_q = 0.7f;
    eq.low_pass_hz = 12345.678f;
    GraphicEq geq;
    geq.b16k = -3.3f;
    Filter filter{FilterKind::BandPass, 777.7f, 2.5f, true};
    HumRemoval hum;
    // The largest 32-bit unsigned value, which has to pass through JSON without turning negative
    // or being rounded.
    hum.harmonics = 4294967295u;
    Chorus chorus;
    // Zero voices and a mix of 1e-30 are unusual but valid to store; neither may be replaced by a
    // default or flushed to zero.
    chorus.voices = 0;
    chorus.mix = 1e-30f;
    const std::vector<AudioEffect> effects{
        Gain{-6.5f},
        Invert{false},
        RemoveDc{7.25f},
        eq,
        geq,
        filter,
        Compressor{},
        Limiter{-0.1f},
        Gate{},
        DeEsser{},
        Leveler{},
        hum,
        Reverb{},
        Echo{},
        chorus,
        Flanger{},
        Phaser{},
        Distortion{},
        ChannelMixer{ChannelMixMode::Swap, 2.0f},
        PitchShift{-12.0f, 33.3f},
    };
    // Ties the list to the variant: a kind added there fails here until it has an entry.
    ASSERT_EQ(effects.size(), std::variant_size_v<AudioEffect>);
    for (const AudioEffect& effect : effects) {
        json::Value written = write_audio_effect_json(effect);
        // Passes a copy, since the reader consumes its argument and written is still needed for
        // the text pass.
        auto back = read_audio_effect_json(json::Value(written));
        ASSERT_TRUE(back) << json::to_text(written);
        EXPECT_EQ(*back, effect) << json::to_text(written);
        // The second pass adds printing and parsing, so it also fails if the printed digits are
        // too few to restore the same float.
        auto through_text = json::parse(json::to_text(written));
        ASSERT_TRUE(through_text);
        auto again = read_audio_effect_json(std::move(*through_text));
        ASSERT_TRUE(again);
        EXPECT_EQ(*again, effect);
    }
}

// ---- racks ---------------------------------------------------------------------------------------

json::Object rack_of(std::string_view effects_json) {
    // Builds a track's members with an unrelated key ahead of "effects", which lets the tests see
    // whether an edit disturbs its neighbours.
    json::Object extra;
    extra.insert("duck_db", -12.0);
    extra.insert("effects", js(effects_json));
    return extra;
}

TEST(AudioEffectRack, ReadsEveryElementOrFails) {
    auto empty = read_audio_effect_rack(json::Object{});
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());

    // Object and array forms may be mixed within one rack.
    auto rack = read_audio_effect_rack(rack_of("[{'effect':'gain','db':3},['echo'],{'effect':'invert'}]"));
    ASSERT_TRUE(rack);
    ASSERT_EQ(rack->size(), 3u);
    EXPECT_EQ((*rack)[0], AudioEffect(Gain{3.0f}));
    EXPECT_EQ((*rack)[1], AudioEffect(Echo{}));

    // One unknown kind fails the whole read, even though the element before it is good.
    EXPECT_FALSE(read_audio_effect_rack(rack_of("[{'effect':'gain'},{'effect':'loud'}]")));
    // A lone effect that is not wrapped in an array is refused, not taken as a rack of one.
    EXPECT_FALSE(read_audio_effect_rack(rack_of("{'effect':'gain'}")));
}

TEST(AudioEffectRack, AnEditWritesBackTheWholeRack) {
    // A setting far beyond its range used to make the rack unreadable; it now reads as its default,
    // so adding an effect keeps the other two.
    KeptKeys extra = rack_of("[{'effect':'gain','db':1e300},{'effect':'compressor','ratio':4}]");
    auto ok = edit_audio_effect_rack(extra, [](std::vector<AudioEffect>& rack) { rack.push_back(Reverb{}); });
    ASSERT_TRUE(ok) << ok.error().message;
    auto rack = read_audio_effect_rack(extra);
    ASSERT_TRUE(rack);
    ASSERT_EQ(rack->size(), 3u);
    // The written rack now holds the default gain of 0 in place of 1e300.
    EXPECT_EQ((*rack)[0], AudioEffect(Gain{}));
    EXPECT_EQ(std::get<Compressor>((*rack)[1]).ratio, 4.0f);
    EXPECT_EQ(extra.member(0).key, "duck_db");
}

TEST(AudioEffectRack, ARackThatDoesNotReadWholeIsNotWrittenBack) {
    // The unreadable element stands between two good ones, so a reader that skipped it or stopped
    // at it would lose data on the way back.
    KeptKeys extra = rack_of("[{'effect':'gain'},{'effect':'future_effect','x':1},['echo']]");
    const json::Object before = extra;
    bool edited = false;
    auto ok = edit_audio_effect_rack(extra, [&](std::vector<AudioEffect>& rack) {
        // Records whether the callback ran at all; it must not see a rack that is only partly
        // known.
        edited = true;
        rack.push_back(Reverb{});
    });
    EXPECT_FALSE(ok);
    EXPECT_FALSE(edited);
    // Compares all the members, not just "effects", so a reordered or rewritten key would be
    // noticed too.
    EXPECT_EQ(extra, before);
}

// The track's other kept keys keep their order: a swap would move the last one into the gap.
TEST(AudioEffectRack, AnEmptiedRackRemovesTheKey) {
    json::Object object = rack_of("[{'effect':'gain'}]");
    // Two keys follow "effects", so removing it opens a gap in the middle. Filling that gap with
    // the last member would give duck_db, tint, lane and fail the comparison below.
    object.insert("lane", 2);
    object.insert("tint", "red");
    KeptKeys extra = std::move(object);
    // The edit itself succeeds: an empty result is a valid outcome, and it is stored as the
    // absence of the key.
    ASSERT_TRUE(edit_audio_effect_rack(extra, [](std::vector<AudioEffect>& rack) { rack.clear(); }));
    std::vector<std::string> keys;
    for (const json::Object::Member& m : extra)
        keys.push_back(m.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"duck_db", "lane", "tint"}));
}

}  // namespace
}  // namespace document
