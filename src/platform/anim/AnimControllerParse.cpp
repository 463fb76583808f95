// Controller files: parsing and validation, with messages that name the
// file and the field at fault.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/anim/AnimController.h"
#include "platform/base/TextFile.h"

namespace tb {
namespace {

using nlohmann::json;

// Thrown inside this file only, caught at the entry point.
struct ParseError {
    // Path built by Sub and At while descending, such as clips[0].channels[2].keys[1]; the source
    // name is put in front of it by ParseAnimController.
    std::string field;
    std::string problem;
};

// Ends the whole parse at the first problem. Because it never returns, callers can test a pointer
// or an index, call Fail, and use the value on the next line without an else.
[[noreturn]] void Fail(const std::string& field, const std::string& problem) {
    throw ParseError{field, problem};
}

// The root object has an empty path, so Sub("", "clips") gives "clips" without a leading dot,
// while Sub("clips[0]", "name") gives "clips[0].name".
std::string Sub(const std::string& field, const char* key) {
    return field.empty() ? key : field + "." + key;
}
std::string At(const std::string& field, size_t i) {
    return fmt::format("{}[{}]", field, i);
}

// Allowed keys of an object; keys starting with '_' are comments.
void CheckKeys(const json& obj, const std::string& field, std::initializer_list<const char*> allowed) {
    // Runs before the other reads of an object, so those can assume one. The root's empty path
    // would leave the message without a place, hence "(file)".
    if (!obj.is_object()) Fail(field.empty() ? "(file)" : field, "expected an object");
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        const std::string& k = it.key();
        if (!k.empty() && k[0] == '_') continue;
        // An unknown key is an error rather than ignored, so a misspelt optional field such as
        // "exitTme" can't silently fall back to its default.
        if (std::none_of(allowed.begin(), allowed.end(), [&](const char* a) { return k == a; }))
            Fail(Sub(field, k.c_str()), "unknown field");
    }
}

// Points into the parsed document, so the result is good only while that document lives. A key
// written as null still counts as present: "weight": null fails the number check instead of taking
// the default.
const json* Find(const json& obj, const char* key) {
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

float Number(const json& v, const std::string& field) {
    if (!v.is_number()) Fail(field, "expected a number");
    const float f = v.get<float>();
    // The check comes after narrowing to float: 1e39 is a valid JSON number but beyond the float
    // range, and would otherwise enter the controller as infinity.
    if (!std::isfinite(f)) Fail(field, "expected a finite number");
    return f;
}

float NumberOr(const json& obj, const char* key, const std::string& field, float fallback) {
    const json* v = Find(obj, key);
    return v ? Number(*v, Sub(field, key)) : fallback;
}

bool BoolOr(const json& obj, const char* key, const std::string& field, bool fallback) {
    const json* v = Find(obj, key);
    if (!v) return fallback;
    if (!v->is_boolean()) Fail(Sub(field, key), "expected true or false");
    return v->get<bool>();
}

// Empty text is refused here for names and references alike, so a lookup by name never starts from
// an empty string.
std::string Text(const json& v, const std::string& field) {
    if (!v.is_string()) Fail(field, "expected text");
    std::string s = v.get<std::string>();
    if (s.empty()) Fail(field, "must not be empty");
    return s;
}

std::string RequiredText(const json& obj, const char* key, const std::string& field) {
    const json* v = Find(obj, key);
    if (!v) Fail(Sub(field, key), "missing");
    return Text(*v, Sub(field, key));
}

const json& RequiredArray(const json& obj, const char* key, const std::string& field) {
    const json* v = Find(obj, key);
    if (!v) Fail(Sub(field, key), "missing");
    if (!v->is_array()) Fail(Sub(field, key), "expected a list");
    return *v;
}

// Reads an axis or direction of any size and scales it to unit length: [0, 3, 4] has length 5 and
// becomes (0, 0.6, 0.8). The length in the file carries no meaning; how far a part turns or moves
// comes from the channel's offset, amplitude or keys.
glm::vec3 Direction(const json& v, const std::string& field) {
    if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
        Fail(field, "expected 3 numbers [x, y, z]");
    const glm::vec3 d{v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Refuses near-zero vectors as well as exact zero, since the division below would blow up
    // rounding noise into a direction. The negated comparison also refuses NaN.
    if (!(length > 1e-6f)) Fail(field, "the axis must not be [0, 0, 0]");
    return d / length;
}


// Appends in file order, so a parameter's index equals its position in the list. Blends and
// conditions store that index, which is why this must run before ParseLayers. The list may be
// absent; a layer that names a parameter then fails.
void ParseParameters(const json& root, AnimController& out) {
    const json* list = Find(root, "parameters");
    if (!list) return;
    if (!list->is_array()) Fail("parameters", "expected a list");
    for (size_t i = 0; i < list->size(); ++i) {
        const std::string field = At("parameters", i);
        const json& p = (*list)[i];
        CheckKeys(p, field, {"name", "type", "default"});
        AnimParam param;
        param.name = RequiredText(p, "name", field);
        // Looks only at the parameters accepted so far, which is enough to catch the second of a
        // pair. A duplicate could never be reached, because lookups return the first match.
        if (out.FindParameter(param.name) >= 0)
            Fail(Sub(field, "name"), fmt::format("a parameter named \"{}\" already exists", param.name));
        const std::string type = RequiredText(p, "type", field);
        if (type == "float")
            param.type = AnimParamType::Float;
        else if (type == "int")
            param.type = AnimParamType::Int;
        else if (type == "bool")
            param.type = AnimParamType::Bool;
        else if (type == "trigger")
            param.type = AnimParamType::Trigger;
        else
            Fail(Sub(field, "type"), fmt::format("unknown type \"{}\" (float, int, bool, trigger)", type));
        // Parameters of every type share one float for their default: true is stored as 1, the
        // whole number 3 as 3.0, and an omitted default stays 0.
        if (const json* d = Find(p, "default")) {
            const std::string df = Sub(field, "default");
            switch (param.type) {
                case AnimParamType::Float:
                    param.defaultValue = Number(*d, df);
                    break;
                case AnimParamType::Int:
                    // Tests how the number is written, not its value: 2 passes, while 2.0 is a
                    // floating-point number to the JSON library and is refused.
                    if (!d->is_number_integer()) Fail(df, "expected a whole number");
                    param.defaultValue = float(d->get<int>());
                    break;
                case AnimParamType::Bool:
                    if (!d->is_boolean()) Fail(df, "expected true or false");
                    param.defaultValue = d->get<bool>() ? 1.0f : 0.0f;
                    break;
                case AnimParamType::Trigger:
                    Fail(df, "a trigger has no default");
            }
        }
        out.parameters.push_back(std::move(param));
    }
}

// Builds one channel, driven either by keys or by a wave; fields that belong to the other way are
// errors. The clip's length is passed in because key times are checked against it, so the caller
// must have read it already.
AnimChannel ParseChannel(const json& c, const std::string& field, float length) {
    CheckKeys(c, field,
              {"part", "optional", "rotate", "move", "wave", "offset", "amplitude", "cycles", "phase", "keys",
               "interpolation"});
    AnimChannel ch;
    ch.part = RequiredText(c, "part", field);
    ch.optional = BoolOr(c, "optional", field, false);
    const json* rotate = Find(c, "rotate");
    const json* move = Find(c, "move");
    // Equal truth values mean both are present or both are missing; one test refuses the two
    // cases.
    if (bool(rotate) == bool(move))
        Fail(field, "give exactly one of \"rotate\" (an axis) and \"move\" (a direction)");
    ch.kind = rotate ? ChannelKind::Rotate : ChannelKind::Move;
    ch.axis = Direction(rotate ? *rotate : *move, Sub(field, rotate ? "rotate" : "move"));
    ch.offset = NumberOr(c, "offset", field, 0.0f);
    ch.amplitude = NumberOr(c, "amplitude", field, 0.0f);
    ch.cycles = NumberOr(c, "cycles", field, 1.0f);
    if (!(ch.cycles > 0.0f)) Fail(Sub(field, "cycles"), "must be above 0");
    ch.phase = NumberOr(c, "phase", field, 0.0f);

    const json* keys = Find(c, "keys");
    const json* wave = Find(c, "wave");
    if (keys) {
        if (wave) Fail(Sub(field, "wave"), "a channel has either keys or a wave, not both");
        // The numbers were already read above with their defaults, so only the presence of the
        // field can tell that the file tried to combine them with keys.
        for (const char* k : {"offset", "amplitude", "cycles", "phase"})
            if (Find(c, k)) Fail(Sub(field, k), "not used with keys");
        ch.wave = Wave::Keys;
        const std::string kf = Sub(field, "keys");
        if (!keys->is_array() || keys->empty()) Fail(kf, "expected a list of [time, value] pairs");
        for (size_t i = 0; i < keys->size(); ++i) {
            const json& k = (*keys)[i];
            const std::string f = At(kf, i);
            if (!k.is_array() || k.size() != 2) Fail(f, "expected [time, value]");
            AnimKey key{Number(k[0], f + "[0]"), Number(k[1], f + "[1]")};
            // The end has a small tolerance for times rounded in the file: in a clip of 2 seconds
            // a key at 2.00005 passes and one at 2.001 fails. The start has none, so every key
            // time is at least 0.
            if (key.time < 0.0f || key.time > length + 1e-4f)
                Fail(f, fmt::format("time {} is outside the clip (0..{})", key.time, length));
            // Equal times are refused too, so the keys are sorted and no stretch between two
            // neighbours has zero length. A sudden jump therefore needs two keys a little apart.
            if (!ch.keys.empty() && key.time <= ch.keys.back().time) Fail(f, "key times must increase");
            ch.keys.push_back(key);
        }
        if (const json* interp = Find(c, "interpolation")) {
            const std::string s = Text(*interp, Sub(field, "interpolation"));
            if (s == "smooth")
                ch.smoothKeys = true;
            else if (s == "linear")
                ch.smoothKeys = false;
            else
                Fail(Sub(field, "interpolation"),
                     fmt::format("unknown interpolation \"{}\" (smooth, linear)", s));
        }
    } else {
        if (Find(c, "interpolation")) Fail(Sub(field, "interpolation"), "only used with keys");
        if (wave) {
            const std::string s = Text(*wave, Sub(field, "wave"));
            if (s == "sine")
                ch.wave = Wave::Sine;
            else if (s == "triangle")
                ch.wave = Wave::Triangle;
            else if (s == "constant")
                ch.wave = Wave::Constant;
            else
                Fail(Sub(field, "wave"), fmt::format("unknown wave \"{}\" (sine, triangle, constant)", s));
        } else {
            // Without "wave" the amplitude decides: an amplitude of 10 alone gives a sine, while
            // an offset of 5 alone gives a constant, a fixed turn or shift. A wave that is named
            // is kept even when the amplitude is 0.
            ch.wave = ch.amplitude != 0.0f ? Wave::Sine : Wave::Constant;
        }
    }
    return ch;
}

// Appends clips in file order; states later refer to them by position, so this must finish before
// ParseLayers. A clip without channels or events is accepted.
void ParseClips(const json& root, AnimController& out) {
    const json* list = Find(root, "clips");
    if (!list) return;
    if (!list->is_array()) Fail("clips", "expected a list");
    for (size_t i = 0; i < list->size(); ++i) {
        const std::string field = At("clips", i);
        const json& c = (*list)[i];
        CheckKeys(c, field, {"name", "length", "loop", "channels", "events"});
        AnimClip clip;
        clip.name = RequiredText(c, "name", field);
        if (out.FindClip(clip.name) >= 0)
            Fail(Sub(field, "name"), fmt::format("a clip named \"{}\" already exists", clip.name));
        // Must be read before the channels and events, which are checked against it. Zero is
        // refused because a clip's time could not be expressed as a fraction of its length.
        clip.length = NumberOr(c, "length", field, 1.0f);
        if (!(clip.length > 0.0f)) Fail(Sub(field, "length"), "must be above 0 seconds");
        clip.loop = BoolOr(c, "loop", field, true);
        if (const json* channels = Find(c, "channels")) {
            if (!channels->is_array()) Fail(Sub(field, "channels"), "expected a list");
            for (size_t k = 0; k < channels->size(); ++k)
                clip.channels.push_back(
                    ParseChannel((*channels)[k], At(Sub(field, "channels"), k), clip.length));
        }
        if (const json* events = Find(c, "events")) {
            if (!events->is_array()) Fail(Sub(field, "events"), "expected a list");
            for (size_t k = 0; k < events->size(); ++k) {
                const std::string ef = At(Sub(field, "events"), k);
                CheckKeys((*events)[k], ef, {"time", "name"});
                AnimEvent e;
                e.name = RequiredText((*events)[k], "name", ef);
                e.time = NumberOr((*events)[k], "time", ef, 0.0f);
                // Both ends are allowed, so an event may sit exactly on the clip's last moment.
                // Unlike key times, there is no tolerance past the end.
                if (e.time < 0.0f || e.time > clip.length)
                    Fail(Sub(ef, "time"), fmt::format("{} is outside the clip (0..{})", e.time, clip.length));
                clip.events.push_back(std::move(e));
            }
        }
        out.clips.push_back(std::move(clip));
    }
}

// Turns a clip name into its position in the controller being built. It sees only clips already
// parsed, and fails on an unknown name, so a caller never stores -1 by way of it.
int ClipIndex(const AnimController& c, const json& v, const std::string& field) {
    const std::string name = Text(v, field);
    const int i = c.FindClip(name);
    if (i < 0) Fail(field, fmt::format("no clip named \"{}\"", name));
    return i;
}

int NumericParameter(const AnimController& c, const json& v, const std::string& field) {
    const std::string name = Text(v, field);
    const int p = c.FindParameter(name);
    if (p < 0) Fail(field, fmt::format("no parameter named \"{}\"", name));
    // Blend thresholds are numbers along a line, so only parameters that can take a range of
    // values qualify; a bool or trigger is refused with its type in the message.
    const AnimParamType t = c.parameters[p].type;
    if (t != AnimParamType::Float && t != AnimParamType::Int)
        Fail(field, fmt::format("\"{}\" is {}; a blend needs a float or int", name, AnimParamTypeText(t)));
    return p;
}

// Gives one of three kinds of state: a single clip, a blend, or neither, which is valid and leaves
// IsEmpty() true. Names are resolved against the parameters and clips already stored in the
// controller.
AnimState ParseState(const json& s, const std::string& field, const AnimController& c) {
    CheckKeys(s, field, {"name", "clip", "blend", "speed"});
    AnimState state;
    state.name = RequiredText(s, "name", field);
    // ParseTransition reads "any" in "from" as every state, so a state of that name could never be
    // told apart from it.
    if (state.name == "any") Fail(Sub(field, "name"), "\"any\" is reserved for any-state transitions");
    state.speed = NumberOr(s, "speed", field, 1.0f);
    // Zero is allowed and gives a state a speed factor of 0; only negative values are refused.
    if (state.speed < 0.0f) Fail(Sub(field, "speed"), "must not be negative");
    const json* clip = Find(s, "clip");
    const json* blend = Find(s, "blend");
    if (clip && blend) Fail(field, "a state has a \"clip\" or a \"blend\", not both");
    if (clip) state.clip = ClipIndex(c, *clip, Sub(field, "clip"));
    if (blend) {
        const std::string bf = Sub(field, "blend");
        CheckKeys(*blend, bf, {"parameter", "points"});
        const json* param = Find(*blend, "parameter");
        if (!param) Fail(Sub(bf, "parameter"), "missing");
        state.blendParameter = NumericParameter(c, *param, Sub(bf, "parameter"));
        const json& points = RequiredArray(*blend, "points", bf);
        if (points.empty()) Fail(Sub(bf, "points"), "expected at least one [threshold, clip]");
        for (size_t i = 0; i < points.size(); ++i) {
            const std::string pf = At(Sub(bf, "points"), i);
            const json& p = points[i];
            if (!p.is_array() || p.size() != 2) Fail(pf, "expected [threshold, clip]");
            AnimBlendPoint point{Number(p[0], pf + "[0]"), ClipIndex(c, p[1], pf + "[1]")};
            // Thresholds must strictly increase, as in [[0, "idle"], [1.5, "walk"], [4, "run"]].
            // The order is kept as written, not sorted, and two clips can't share a threshold. A
            // single point is enough.
            if (!state.blend.empty() && point.threshold <= state.blend.back().threshold)
                Fail(pf, "thresholds must increase");
            state.blend.push_back(point);
        }
    }
    return state;
}

// "name" (a trigger, or a bool that is true), "!name" (a bool that is
// false) or "name op value" with op one of > < >= <= == !=.
AnimCondition ParseCondition(const json& v, const std::string& field, const AnimController& c) {
    const std::string text = Text(v, field);
    // Words are split at whitespace only, so the spaces in "speed > 0.5" are required: "speed>0.5"
    // is one word and fails as an unknown parameter name.
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    AnimCondition cond;
    auto param = [&](std::string name) {
        const int p = c.FindParameter(name);
        if (p < 0) Fail(field, fmt::format("no parameter named \"{}\"", name));
        return p;
    };
    // A lone word is a flag test: "!grounded" drops the mark, looks up "grounded" and becomes
    // IsFalse. The mark must touch the name, since "! grounded" makes two words and is refused
    // below.
    if (words.size() == 1) {
        const bool negated = words[0].starts_with('!');
        cond.parameter = param(negated ? words[0].substr(1) : words[0]);
        const AnimParamType t = c.parameters[cond.parameter].type;
        // A trigger can be waited for but not negated, so "!jump" on a trigger falls through to
        // the error, as does a lone float or int.
        if (t == AnimParamType::Trigger && !negated) {
            cond.op = ConditionOp::Trigger;
        } else if (t == AnimParamType::Bool) {
            cond.op = negated ? ConditionOp::IsFalse : ConditionOp::IsTrue;
        } else {
            Fail(field, fmt::format("\"{}\" is {}: compare it, e.g. \"{} > 0.5\"", text, AnimParamTypeText(t),
                                    c.parameters[cond.parameter].name));
        }
        return cond;
    }
    // Also catches text made only of spaces, which passes the empty check in Text but yields no
    // words.
    if (words.size() != 3)
        Fail(field,
             fmt::format("\"{}\" is not a condition (\"trigger\", \"flag\", \"!flag\" or \"name > 0.5\")",
                         text));
    cond.parameter = param(words[0]);
    const AnimParamType t = c.parameters[cond.parameter].type;
    const std::string& op = words[1];
    const std::string& value = words[2];
    if (t == AnimParamType::Trigger)
        Fail(field, fmt::format("trigger \"{}\" is not compared: write its name alone", words[0]));
    // Bool comparisons are reduced to the same two operations as the short form: "grounded !=
    // true" and "!grounded" both become IsFalse. The condition's value stays unused at 0, so code
    // that evaluates conditions needs no separate bool comparison.
    if (t == AnimParamType::Bool) {
        if (value != "true" && value != "false")
            Fail(field, fmt::format("bool \"{}\" compares with true or false", words[0]));
        const bool wanted = value == "true";
        if (op == "==")
            cond.op = wanted ? ConditionOp::IsTrue : ConditionOp::IsFalse;
        else if (op == "!=")
            cond.op = wanted ? ConditionOp::IsFalse : ConditionOp::IsTrue;
        else
            Fail(field, fmt::format("bool \"{}\" takes == or !=", words[0]));
        return cond;
    }
    if (op == ">")
        cond.op = ConditionOp::Greater;
    else if (op == "<")
        cond.op = ConditionOp::Less;
    else if (op == ">=")
        cond.op = ConditionOp::GreaterEqual;
    else if (op == "<=")
        cond.op = ConditionOp::LessEqual;
    else if (op == "==")
        cond.op = ConditionOp::Equal;
    else if (op == "!=")
        cond.op = ConditionOp::NotEqual;
    else
        Fail(field, fmt::format("unknown comparison \"{}\" (>, <, >=, <=, ==, !=)", op));
    // Checked after the operator is known, because equality is fine for ints. A float that is
    // computed or eased rarely hits an exact value, so such a condition could be missed or hold
    // unexpectedly.
    if (t == AnimParamType::Float && (cond.op == ConditionOp::Equal || cond.op == ConditionOp::NotEqual))
        Fail(field, fmt::format("float \"{}\" is compared with <, >, <= or >=; == is for ints", words[0]));
    try {
        size_t used = 0;
        cond.value = std::stof(value, &used);
        // stof stops at the first character it can't use and reports success, so "0.5x" would pass
        // as 0.5 with 3 of 4 characters read. Throwing here sends that case to the same handler as
        // stof's own errors for text without a number or out of range.
        if (used != value.size()) throw std::invalid_argument(value);
    } catch (const std::exception&) {
        Fail(field, fmt::format("\"{}\" is not a number", value));
    }
    return cond;
}

// Resolves both ends to indices within the given layer, so all of the layer's states must be in
// place before the first call. Transitions can't cross layers.
AnimTransition ParseTransition(const json& t, const std::string& field, const AnimLayer& layer,
                               const AnimController& c) {
    CheckKeys(t, field, {"from", "to", "when", "exitTime", "duration", "allowSelf"});
    AnimTransition tr;
    const std::string from = RequiredText(t, "from", field);
    // For "any" the index keeps its default of -1, and the checks below use from < 0 to recognise
    // such a transition. "to" has no such case: "any" fails there, as no state can carry that
    // name.
    if (from != "any") {
        tr.from = layer.FindState(from);
        if (tr.from < 0) Fail(Sub(field, "from"), fmt::format("no state named \"{}\" in this layer", from));
    }
    const std::string to = RequiredText(t, "to", field);
    tr.to = layer.FindState(to);
    if (tr.to < 0) Fail(Sub(field, "to"), fmt::format("no state named \"{}\" in this layer", to));
    if (const json* when = Find(t, "when")) {
        const std::string wf = Sub(field, "when");
        // A single condition may be written as plain text instead of a list of one; both forms end
        // up as the same vector.
        if (when->is_string()) {
            tr.conditions.push_back(ParseCondition(*when, wf, c));
        } else {
            if (!when->is_array()) Fail(wf, "expected a condition or a list of conditions");
            for (size_t i = 0; i < when->size(); ++i)
                tr.conditions.push_back(ParseCondition((*when)[i], At(wf, i), c));
        }
    }
    if (const json* e = Find(t, "exitTime")) {
        tr.exitTime = Number(*e, Sub(field, "exitTime"));
        // Negative values mean "no exit time" inside the program, so one from the file would be
        // taken as absent. Zero is a real exit time and satisfies the check further down.
        if (tr.exitTime < 0.0f) Fail(Sub(field, "exitTime"), "must not be negative");
        // Exit time is measured on the state being left, and an any-state transition names no
        // single one.
        if (tr.from < 0) Fail(Sub(field, "exitTime"), "an any-state transition has no exit time");
    }
    // An empty "when" list counts as no conditions, so it needs an exit time just as a missing
    // "when" does.
    if (tr.conditions.empty() && tr.exitTime < 0.0f)
        Fail(field, "needs \"when\" conditions or an \"exitTime\" (it would fire every frame)");
    tr.duration = NumberOr(t, "duration", field, 0.15f);
    if (tr.duration < 0.0f) Fail(Sub(field, "duration"), "must not be negative");
    tr.allowSelf = BoolOr(t, "allowSelf", field, false);
    // A transition from a named state needs no permission to return to itself, because "from" and
    // "to" already say so; the flag matters only where the source is open.
    if (tr.allowSelf && tr.from >= 0) Fail(Sub(field, "allowSelf"), "only for transitions from \"any\"");
    return tr;
}

// Builds each layer in a fixed order: states first, then the default state and the transitions,
// which look states up by name. The layer is added to the controller only when complete, so the
// name check sees just the earlier layers.
void ParseLayers(const json& root, AnimController& out) {
    const json& list = RequiredArray(root, "layers", "");
    if (list.empty()) Fail("layers", "expected at least one layer");
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string field = At("layers", i);
        const json& l = list[i];
        CheckKeys(l, field, {"name", "blending", "weight", "default", "states", "transitions"});
        AnimLayer layer;
        layer.name = RequiredText(l, "name", field);
        for (const auto& other : out.layers)
            if (other.name == layer.name)
                Fail(Sub(field, "name"), fmt::format("a layer named \"{}\" already exists", layer.name));
        if (const json* b = Find(l, "blending")) {
            const std::string s = Text(*b, Sub(field, "blending"));
            if (s == "override")
                layer.blending = LayerBlending::Override;
            else if (s == "additive")
                layer.blending = LayerBlending::Additive;
            else
                Fail(Sub(field, "blending"), fmt::format("unknown blending \"{}\" (override, additive)", s));
        }
        layer.weight = NumberOr(l, "weight", field, 1.0f);
        if (layer.weight < 0.0f || layer.weight > 1.0f) Fail(Sub(field, "weight"), "must be within 0..1");
        const json& states = RequiredArray(l, "states", field);
        if (states.empty()) Fail(Sub(field, "states"), "expected at least one state");
        for (size_t k = 0; k < states.size(); ++k) {
            const std::string sf = At(Sub(field, "states"), k);
            AnimState s = ParseState(states[k], sf, out);
            // State names need to be unique only within their layer; two layers may each have an
            // "idle".
            if (layer.FindState(s.name) >= 0)
                Fail(Sub(sf, "name"),
                     fmt::format("a state named \"{}\" already exists in this layer", s.name));
            layer.states.push_back(std::move(s));
        }
        // Without "default" the index stays 0, the first state in the file; the check above that
        // the list isn't empty makes that a valid index.
        if (const json* d = Find(l, "default")) {
            const std::string name = Text(*d, Sub(field, "default"));
            layer.defaultState = layer.FindState(name);
            if (layer.defaultState < 0)
                Fail(Sub(field, "default"), fmt::format("no state named \"{}\"", name));
        }
        if (const json* ts = Find(l, "transitions")) {
            if (!ts->is_array()) Fail(Sub(field, "transitions"), "expected a list");
            // Any-state transitions are gathered apart so they come first, with file order kept
            // inside each group. For a file listing idle to walk, any to hit, walk to idle, any to
            // fall, the result is any to hit, any to fall, idle to walk, walk to idle.
            std::vector<AnimTransition> any, fromState;
            for (size_t k = 0; k < ts->size(); ++k) {
                AnimTransition t = ParseTransition((*ts)[k], At(Sub(field, "transitions"), k), layer, out);
                (t.from < 0 ? any : fromState).push_back(std::move(t));
            }
            layer.transitions = std::move(any);
            layer.transitions.insert(layer.transitions.end(), fromState.begin(), fromState.end());
        }
        out.layers.push_back(std::move(layer));
    }
}

}  // namespace

// Plain scan that returns the first match. It is also called while the list is still being filled,
// which is how the parser finds duplicates; callers must handle -1 before indexing.
int AnimLayer::FindState(std::string_view stateName) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == stateName) return int(i);
    return -1;
}

// Positions returned here are stored in blends and conditions, so reordering or removing
// parameters after parsing would make those point at the wrong entry.
int AnimController::FindParameter(std::string_view paramName) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == paramName) return int(i);
    return -1;
}

int AnimController::FindClip(std::string_view clipName) const {
    for (size_t i = 0; i < clips.size(); ++i)
        if (clips[i].name == clipName) return int(i);
    return -1;
}

// Turns the text into JSON, then fills a local controller section by section. Every failure
// returns false with one message and leaves `out` as it was; on success `error` is not touched.
bool ParseAnimController(const std::string& jsonText, std::string_view source, std::string_view fallbackName,
                         AnimController& out, std::string& error) {
    json root;
    std::string why;
    if (!ParseJsonText(jsonText, root, why)) {
        error = fmt::format("{}: {}", source, why);
        return false;
    }
    AnimController c;
    c.source = std::string(source);
    try {
        // Must come first: it makes sure the root is an object, which the root["name"] access
        // below relies on.
        CheckKeys(root, "", {"name", "models", "parameters", "clips", "layers"});
        c.name = Find(root, "name") ? Text(root["name"], "name") : std::string(fallbackName);
        if (const json* models = Find(root, "models")) {
            if (!models->is_array()) Fail("models", "expected a list of model names");
            for (size_t i = 0; i < models->size(); ++i)
                c.models.push_back(Text((*models)[i], At("models", i)));
        }
        // The order matters: states and conditions in the layers are resolved to indices into the
        // parameters and clips, so both lists must be complete by then.
        ParseParameters(root, c);
        ParseClips(root, c);
        ParseLayers(root, c);
    } catch (const ParseError& e) {
        error = fmt::format("{}: {}: {}", source, Excerpt(e.field, 120), e.problem);
        return false;
    } catch (const std::exception& e) {
        error = fmt::format("{}: {}", source, Excerpt(e.what(), 160));
        return false;
    }
    // The controller is handed over only here, after everything has been checked, so a caller that
    // reloads a bad file keeps its previous controller.
    out = std::move(c);
    return true;
}

const char* AnimParamTypeText(AnimParamType t) {
    switch (t) {
        case AnimParamType::Float:
            return "a float";
        case AnimParamType::Int:
            return "an int";
        case AnimParamType::Bool:
            return "a bool";
        case AnimParamType::Trigger:
            return "a trigger";
    }
    // Reached only by a value outside the enum, since every named type returns above; a new type
    // needs its own case or messages will show "?".
    return "?";
}

}  // namespace tb
