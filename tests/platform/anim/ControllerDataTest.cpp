// Controller files: bad data is reported with the file and the field, and
// the shipped controllers load and fit the models they are made for.
#include <gtest/gtest.h>

#include <string>

#include "AnimFixture.h"
#include "support/TempDir.h"
#include "platform/anim/AnimController.h"
#include "platform/render/Model.h"

namespace {

// Feeds broken JSON to ParseAnimController one case at a time and checks the message, then parses
// good JSON to check resolved indices and defaults. Channel curves are evaluated on hand-built
// channels, without JSON. The shipped controllers are then loaded through AnimationLibrary and
// their channels matched against the parts of the loaded models, and a temporary folder exercises
// LoadFolder and CheckRequired on bad input. With and Layer splice fragments into a whole
// document, kCases keeps the resulting strings alive, and the instantiation passes pointers into
// them to the parameterised test.
struct BadController {
    const char* json;
    const char* expected;  // part of the message after "anim/x.json: "
};

// Test names show the expected message, not the bytes of the case.
void PrintTo(const BadController& c, std::ostream* os) { *os << c.expected; }

class ControllerValidation : public ::testing::TestWithParam<BadController> {};

// A valid skeleton the cases break one piece of.
std::string With(const std::string& parameters, const std::string& clips, const std::string& layers) {
    // Each argument is the inside of a JSON array without its brackets, so an empty string gives
    // an empty array and a longer list is made by appending ", {...}". Adding one entry to kParams
    // puts it at index 3, which is why the duplicate "go" case expects parameters[3].
    return R"({"parameters": [)" + parameters + R"(], "clips": [)" + clips + R"(], "layers": [)" + layers + "]}";
}
// The order fixes the indices in the expected messages: go is 0, speed 1 and on 2. There is one
// parameter of each type that the condition cases need.
const std::string kParams = R"({"name": "go", "type": "trigger"}, {"name": "speed", "type": "float"}, {"name": "on", "type": "bool"})";
// It gives an amplitude but no wave and no keys, which the parse test relies on to see the default
// wave chosen. The default states in Layer name this clip, so cases that replace it with "w" also
// pass a state list without a clip reference.
const std::string kClip = R"({"name": "wave", "channels": [{"part": "armR", "rotate": [0, 0, 1], "amplitude": 10}]})";
// With the default states, "a" has index 0 and "b" index 1. Only "a" has a clip; "b" shows that a
// state may go without one.
std::string Layer(const std::string& transitions, const std::string& states = R"({"name": "a", "clip": "wave"}, {"name": "b"})") {
    return R"({"name": "base", "states": [)" + states + R"(], "transitions": [)" + transitions + "]}";
}

TEST_P(ControllerValidation, NamesTheFileAndTheField) {
    tb::AnimController c;
    // A marker value: if the parser wrote into its output before finding the fault, this name
    // would be lost.
    c.name = "untouched";
    std::string error;
    EXPECT_FALSE(tb::ParseAnimController(GetParam().json, "anim/x.json", "x", c, error));
    // rfind with position 0 can match only at the very start, so this is a starts-with test and a
    // file name later in the message does not pass.
    EXPECT_EQ(error.rfind("anim/x.json: ", 0), 0u) << error;
    // A substring search, because some cases list only the reason and not the field path before
    // it.
    EXPECT_NE(error.find(GetParam().expected), std::string::npos) << error;
    EXPECT_EQ(c.name, "untouched") << "a failed parse leaves the output alone";
}

// Built from kParams and kClip, so it must stay below them: globals in one file are initialised in
// the order they are defined. 1e400 lies beyond the range of a double, and the 100000 open braces
// go far past the 64-level limit, so the parser has to stop at the limit and report it.
const std::string kCases[][2] = {
    {"{", "not valid JSON"},
    {R"({"layers": [1e400]})", "a number is out of range"},
    {std::string(100000, '{') , "nested deeper than 64 levels"},
    {R"({"layers": []})", "layers: expected at least one layer"},
    {R"({"layerz": []})", "layerz: unknown field"},
    {With(R"({"name": "go", "type": "signal"})", kClip, Layer("")), "parameters[0].type: unknown type \"signal\""},
    {With(kParams + R"(, {"name": "go", "type": "bool"})", kClip, Layer("")), "parameters[3].name: a parameter named \"go\" already exists"},
    {With(R"({"name": "go", "type": "trigger", "default": 1})", kClip, Layer("")), "parameters[0].default: a trigger has no default"},
    {With(kParams, R"({"name": "wave", "length": 0})", Layer("")), "clips[0].length: must be above 0"},
    {With(kParams, R"({"name": "w", "channels": [{"part": "armR", "rotate": [0, 0, 0]}]})", Layer("", R"({"name": "a"})")),
     "clips[0].channels[0].rotate: the axis must not be [0, 0, 0]"},
    {With(kParams, R"({"name": "w", "channels": [{"part": "armR", "rotate": [1, 0, 0], "move": [0, 1, 0]}]})", Layer("", R"({"name": "a"})")),
     "clips[0].channels[0]: give exactly one of \"rotate\""},
    {With(kParams, R"({"name": "w", "channels": [{"part": "armR", "rotate": [1, 0, 0], "keys": [[0, 1], [0, 2]]}]})", Layer("", R"({"name": "a"})")),
     "clips[0].channels[0].keys[1]: key times must increase"},
    {With(kParams, R"({"name": "w", "length": 1, "channels": [{"part": "armR", "rotate": [1, 0, 0], "keys": [[0, 1], [2, 2]]}]})", Layer("", R"({"name": "a"})")),
     "clips[0].channels[0].keys[1]: time 2 is outside the clip"},
    {With(kParams, R"({"name": "w", "channels": [{"part": "armR", "rotate": [1, 0, 0], "wave": "saw", "amplitude": 1}]})", Layer("", R"({"name": "a"})")),
     "clips[0].channels[0].wave: unknown wave \"saw\""},
    {With(kParams, kClip, Layer("", R"({"name": "a", "clip": "wavy"})")), "layers[0].states[0].clip: no clip named \"wavy\""},
    {With(kParams, kClip, Layer("", R"({"name": "a"}, {"name": "a"})")), "layers[0].states[1].name: a state named \"a\" already exists"},
    {With(kParams, kClip, Layer("", R"({"name": "m", "blend": {"parameter": "on", "points": [[0, "wave"]]}})")),
     "layers[0].states[0].blend.parameter: \"on\" is a bool; a blend needs a float or int"},
    {With(kParams, kClip, Layer("", R"({"name": "m", "blend": {"parameter": "speed", "points": [[1, "wave"], [0, "wave"]]}})")),
     "layers[0].states[0].blend.points[1]: thresholds must increase"},
    {With(kParams, kClip, Layer(R"({"from": "a", "to": "c", "when": "go"})")), "layers[0].transitions[0].to: no state named \"c\" in this layer"},
    {With(kParams, kClip, Layer(R"({"from": "a", "to": "b", "when": "og"})")), "layers[0].transitions[0].when: no parameter named \"og\""},
    {With(kParams, kClip, Layer(R"({"from": "a", "to": "b", "when": ["on", "speed"]})")),
     "layers[0].transitions[0].when[1]: \"speed\" is a float: compare it"},
    {With(kParams, kClip, Layer(R"({"from": "a", "to": "b", "when": "speed == 1"})")), "float \"speed\" is compared with <, >"},
    {With(kParams, kClip, Layer(R"({"from": "a", "to": "b", "when": "speed > fast"})")), "\"fast\" is not a number"},
    {With(kParams, kClip, Layer(R"({"from": "a", "to": "b", "when": "go > 1"})")), "trigger \"go\" is not compared"},
    {With(kParams, kClip, Layer(R"({"from": "a", "to": "b"})")), "layers[0].transitions[0]: needs \"when\" conditions or an \"exitTime\""},
    {With(kParams, kClip, Layer(R"({"from": "any", "to": "b", "exitTime": 1})")),
     "layers[0].transitions[0].exitTime: an any-state transition has no exit time"},
    {With(kParams, kClip, Layer("", R"({"name": "a"})") + R"(, )" + Layer("", R"({"name": "a"})")),
     "layers[1].name: a layer named \"base\" already exists"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ControllerValidation, ::testing::ValuesIn([] {
                             std::vector<BadController> v;
                             // The loop variable must stay a reference. BadController keeps only
                             // the c_str pointers, which are valid because they point into kCases;
                             // a copied pair would die at the end of each pass and leave them
                             // dangling.
                             for (const auto& c : kCases) v.push_back({c[0].c_str(), c[1].c_str()});
                             return v;
                         }()));

TEST(ControllerParse, ResolvesNamesAndOrdersAnyStateTransitionsFirst) {
    // The any-state transition is written second on purpose: the checks below expect it at index
    // 0, ahead of the a-to-b one.
    const std::string json = With(kParams, kClip, Layer(R"({"from": "a", "to": "b", "when": ["on", "speed >= 0.5"]},
                                                          {"from": "any", "to": "a", "when": "go", "duration": 0})"));
    tb::AnimController c;
    std::string error;
    ASSERT_TRUE(tb::ParseAnimController(json, "anim/x.json", "x", c, error)) << error;
    EXPECT_EQ(c.name, "x") << "the file name stands in for a missing name";
    const tb::AnimLayer& layer = c.layers[0];
    ASSERT_EQ(layer.transitions.size(), 2u);
    // -1 marks "any"; other values of from are state indices.
    EXPECT_EQ(layer.transitions[0].from, -1);
    EXPECT_EQ(layer.transitions[0].conditions[0].op, tb::ConditionOp::Trigger);
    // An explicit 0 must survive as an instant change and not be taken for a missing duration,
    // which becomes 0.15.
    EXPECT_EQ(layer.transitions[0].duration, 0.0f);
    const tb::AnimTransition& t = layer.transitions[1];
    EXPECT_EQ(t.from, 0);
    EXPECT_EQ(t.to, 1);
    ASSERT_EQ(t.conditions.size(), 2u);
    // A bare name takes its meaning from the parameter's type: "on" is a bool and gives IsTrue,
    // while "go" above is a trigger and gives Trigger.
    EXPECT_EQ(t.conditions[0].op, tb::ConditionOp::IsTrue);
    EXPECT_EQ(t.conditions[1].op, tb::ConditionOp::GreaterEqual);
    EXPECT_FLOAT_EQ(t.conditions[1].value, 0.5f);
    EXPECT_EQ(t.duration, 0.15f) << "default crossfade";
    EXPECT_EQ(c.clips[0].channels[0].wave, tb::Wave::Sine) << "an amplitude alone means a sine";
}

TEST(ControllerParse, ChannelCurves) {
    tb::AnimChannel sine;
    sine.wave = tb::Wave::Sine;
    sine.offset = 5.0f;
    sine.amplitude = 10.0f;
    // Copied so that both curves share offset 5 and amplitude 10 and differ only in shape.
    tb::AnimChannel tri = sine;
    tri.wave = tb::Wave::Triangle;
    tb::AnimChannel keys;
    keys.wave = tb::Wave::Keys;
    keys.keys = {{0.0f, 0.0f}, {1.0f, 10.0f}, {2.0f, 0.0f}};
    tb::AnimChannel linear = keys;
    // Same keys without easing, to tell the two apart. At 0.25 between keys 0 and 10 the straight
    // line gives 2.5, while the eased curve gives 3 * 0.25^2 - 2 * 0.25^3 = 0.15625, times 10.
    linear.smoothKeys = false;
    // All cases use a length of 2 s. The triangle at 0.25 s is halfway to its peak, 5 + 10 * 0.5 =
    // 10, where a sine would already be near 12.07. Key times outside the range hold the end keys:
    // 3.0 and -1.0 both give 0, while wrapping round the clip would land on 1.0 and give 10.
    const struct {
        const tb::AnimChannel* channel;
        float time;
        float expected;
    } cases[] = {
        {&sine, 0.0f, 5.0f},      {&sine, 0.5f, 15.0f},     {&sine, 1.5f, -5.0f},  // a quarter, three quarters of 2 s
        {&tri, 0.5f, 15.0f},      {&tri, 0.25f, 10.0f},     {&tri, 1.0f, 5.0f},
        {&keys, 0.25f, 10.0f * 0.15625f}, {&keys, 1.0f, 10.0f}, {&keys, 3.0f, 0.0f}, {&keys, -1.0f, 0.0f},
        {&linear, 0.25f, 2.5f},   {&linear, 1.5f, 5.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.channel->Evaluate(c.time, 2.0f), c.expected, 1e-4f) << "wave " << int(c.channel->wave) << " at " << c.time;
}

TEST(ShippedControllers, LoadAndFitTheirModels) {
    tb::AnimationLibrary library;
    std::vector<std::string> errors;
    const int loaded = library.LoadFolder(test::AssetPath("anim"), errors);
    for (const auto& e : errors) ADD_FAILURE() << e;
    EXPECT_GE(loaded, 7);
    std::vector<std::string> modelErrors;
    const std::vector<tb::ModelData> models = tb::LoadModelFolder(test::AssetPath("models"), modelErrors);
    // The returned pointer refers into models, which stays unchanged for the rest of the test.
    // Null means no model has that name.
    auto findModel = [&](const std::string& name) -> const tb::ModelData* {
        for (const auto& m : models)
            if (m.name == name) return &m;
        return nullptr;
    };
    for (const char* name : {"farmer", "customer", "hen", "quadruped", "chest", "machine", "tree"})
        EXPECT_TRUE(library.Find(name)) << "missing controller " << name;

    for (const auto& c : library.All()) {
        // Without this check an empty list would skip the loop below and pass with nothing
        // compared.
        EXPECT_FALSE(c->models.empty()) << c->source << ": lists no models";
        for (const std::string& modelName : c->models) {
            const tb::ModelData* m = findModel(modelName);
            if (!m) {
                ADD_FAILURE() << c->source << ": no model named \"" << modelName << "\"";
                // ADD_FAILURE does not end the test, so the null model has to be skipped here; the
                // remaining models are still checked.
                continue;
            }
            for (const auto& clip : c->clips)
                for (const auto& ch : clip.channels) {
                    // Optional channels may name a part that a model lacks, and "@root" is not
                    // looked up among the model's parts.
                    if (ch.optional || ch.part == "@root") continue;
                    EXPECT_GE(m->FindPart(ch.part), 0)
                        << c->source << ": clip \"" << clip.name << "\" moves part \"" << ch.part << "\" that model \""
                        << modelName << "\" does not have";
                }
        }
    }
}

}  // namespace

// A folder where a controller file should be, and a controller the game
// needs that is not there, are both reported rather than skipped.
TEST(AnimationFolder, ReportsFoldersAndMissingControllers) {
    test::TempDir dir;
    std::filesystem::copy_file(test::AssetPath("anim") / "hen.json", dir.File("hen.json"));
    // The folder carries a .json name so that it looks like a controller file to a scan that goes
    // by name alone.
    std::filesystem::create_directory(dir.File("farmer.json"));
    tb::AnimationLibrary library;
    std::vector<std::string> errors;
    // The return value counts loaded controllers: hen loads although its neighbour fails, and the
    // folder is not counted.
    EXPECT_EQ(library.LoadFolder(dir.Path(), errors), 1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], dir.File("farmer.json").string() + ": cannot be read: it is a folder, not a file");

    // Drops the load error, so the count below covers only what CheckRequired reports.
    errors.clear();
    EXPECT_TRUE(library.CheckRequired({"hen"}, dir.Path(), errors));
    // hen is loaded and farmer is not, so the single expected error must be about farmer.
    EXPECT_FALSE(library.CheckRequired({"hen", "farmer"}, dir.Path(), errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], dir.File("farmer.json").string() +
                             ": missing: the game needs the animation controller \"farmer\"");
}
