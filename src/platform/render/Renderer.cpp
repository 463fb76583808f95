// The renderer's CPU side: resources by id, draw-list recording, grouping
// into instanced batches, frame statistics and icon baking. Drawing itself
// is the back end's (GlBackend.cpp, or nothing for the null renderer).
#include "platform/render/Renderer.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

#include "platform/base/Log.h"
#include "platform/render/FramePlan.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RainEffect.h"

namespace tb {

// Records draw calls into a frame plan for a back end to execute, and owns the meshes, models and
// counts the plan refers to. BeginFrame empties the plan and sets the camera and culling volumes,
// so it must come before the draw calls. Models and mesh particles pass through Submit, which
// culls and batches them, while flat particles, rain and labels append quads directly. EndFrame
// sorts, finds the shadow area, counts and renders. BakeIcons reuses the same recording for each
// icon but reads the pixels back. Without a back end, recording and counting still run and nothing
// is drawn.
std::optional<UvRect> IconAtlas::Find(std::string_view name) const {
    auto it = cells.find(name);
    if (it == cells.end()) return std::nullopt;
    return it->second;
}

struct Renderer::Impl {
    RendererBackend kind;
    RendererSettings settings;
    std::unique_ptr<RenderBackend> backend;  // null for the null renderer
    bool initialized = false;

    RenderQuality quality;
    // This and the next two vectors are parallel: CreateMesh must push to all three, or the bounds
    // of later meshes would belong to the wrong id.
    std::vector<int> meshTriangles{0};  // by MeshId; id 0 unused
    std::vector<glm::vec4> meshBounds{glm::vec4(0.0f)};  // by MeshId: local bounding sphere (centre, radius)
    std::vector<glm::vec3> meshHalfSize{glm::vec3(0.0f)};  // by MeshId: half the local box, about the same centre
    struct ModelEntry {
        ModelData data;
        std::vector<MeshId> partMeshes;
    };
    // Slots are not removed, and a model added again under the same name replaces its slot, so ids
    // held by callers stay valid.
    std::vector<ModelEntry> models{ModelEntry{}};  // by ModelId; id 0 unused
    std::unordered_map<std::string, ModelId> modelByName;
    TextureId nextTexture = 1;

    FramePlan plan;
    // Maps mesh and flags to a position in plan.opaque. It holds for the current frame only and is
    // cleared together with opaqueCount.
    std::unordered_map<uint64_t, size_t> batchIndex;
    bool inFrame = false;
    RenderStats stats;
    // Part matrices of the model being drawn, kept between calls to reuse the memory; the next
    // DrawModel overwrites them.
    std::vector<glm::mat4> partScratch;
    // This frame's culling volumes (set by BeginFrame).
    std::array<glm::vec4, 6> viewPlanes{};
    std::array<glm::vec4, 6> lightPlanes{};
    glm::vec3 sunDirection{0.0f, -1.0f, 0.0f};
    // Height range of the surfaces in view: the receivers of shadows.
    float receiverLow = 0.0f, receiverHigh = 0.0f;

    // Planes (xyz inward normal, w offset) of a clip-space volume, from its
    // view-projection matrix; a point p is inside when dot(xyz, p) + w >= 0.
    static void ExtractPlanes(const glm::mat4& m, std::array<glm::vec4, 6>& planes) {
        // These are the matrix rows, gathered across glm's columns. A point is inside when -w <= x
        // <= w, so r3 + r0 and r3 - r0 must both give at least zero; y and z work alike.
        const glm::vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]), r1(m[0][1], m[1][1], m[2][1], m[3][1]),
            r2(m[0][2], m[1][2], m[2][2], m[3][2]), r3(m[0][3], m[1][3], m[2][3], m[3][3]);
        planes = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
        for (glm::vec4& p : planes) {
            // Dividing by the normal's length turns the plane value into a distance in world
            // units, which the sphere tests compare with a radius.
            const float len = glm::length(glm::vec3(p));
            // A degenerate matrix gives empty planes, which keep everything.
            p = len > 1e-12f ? p / len : glm::vec4(0.0f);
        }
    }

    // Rejects a sphere only when it lies wholly behind one plane. One near a corner of the volume
    // may pass although it is outside, which costs a draw but loses nothing visible.
    static bool SphereInside(const std::array<glm::vec4, 6>& planes, const glm::vec3& c, float r) {
        for (const glm::vec4& p : planes)
            if (glm::dot(glm::vec3(p), c) + p.w < -r) return false;
        return true;
    }

    // Whether the shadow of a sphere can fall inside the view: the sphere
    // swept along the sunlight down to the ground (y = 0, where the last
    // receivers stand) must touch every plane of the camera's frustum.
    bool ShadowReachesView(const glm::vec3& c, float r) const {
        const float down = -sunDirection.y;
        // Distance along the light until the sphere's top reaches the ground: a centre at height 4
        // with radius 1 under a vertical sun travels 5. Nearly level light would divide by almost
        // zero, so it gets a fixed long sweep.
        const float length = down > 1e-3f ? std::max(0.0f, (c.y + r) / down) : 1000.0f;
        const glm::vec3 end = c + sunDirection * length;
        for (const glm::vec4& p : viewPlanes) {
            const glm::vec3 n(p);
            // The distance to a plane changes linearly along the sweep, so its largest value is at
            // one of the two ends and testing those covers everything between.
            if (std::max(glm::dot(n, c), glm::dot(n, end)) + p.w < -r) return false;
        }
        return true;
    }

    // A lit surface in view reads the shadow map: its height range (of its
    // box in the world, so flat things stay flat) bounds the part read.
    void AddReceiver(MeshId mesh, const glm::mat4& world, const glm::vec3& centre) {
        const glm::vec3& h = meshHalfSize[mesh];
        // Half the height of the turned box, summing what each local axis adds to world y. An
        // unturned plate of half size (5, 0.1, 5) gives 0.1, where its bounding sphere would give
        // about 7.
        const float up = std::abs(world[0].y) * h.x + std::abs(world[1].y) * h.y + std::abs(world[2].y) * h.z;
        receiverLow = std::min(receiverLow, centre.y - up);
        receiverHigh = std::max(receiverHigh, centre.y + up);
    }

    // Sorts one mesh instance into the plan. It is either culled, kept as a transparent draw, or
    // added to the opaque batch of its mesh and flags, in the list that says which passes need it.
    void Submit(MeshId mesh, const glm::mat4& world, const glm::vec4& tint, uint32_t flags) {
        // Id 0 and ids not handed out are ignored and do not count as submissions, so a failed
        // lookup can be drawn without harm.
        if (mesh == 0 || mesh >= meshTriangles.size()) return;
        ++stats.meshSubmissions;
        const glm::vec4& bound = meshBounds[mesh];
        const glm::vec3 c(world * glm::vec4(glm::vec3(bound), 1.0f));
        // The longest of the three axes scales the radius: a sphere of radius 2 under a scale of
        // (1, 3, 1) is tested with radius 6.
        const float scale = std::sqrt(std::max({glm::dot(glm::vec3(world[0]), glm::vec3(world[0])),
                                                glm::dot(glm::vec3(world[1]), glm::vec3(world[1])),
                                                glm::dot(glm::vec3(world[2]), glm::vec3(world[2]))}));
        const float r = bound.w * scale;
        const bool inView = SphereInside(viewPlanes, c, r);
        if (tint.a < 0.999f) {
            // Fading draws cast no shadow: only the camera matters.
            if (!inView) {
                ++stats.culled;
                return;
            }
            AddReceiver(mesh, world, c);
            // Distance along the viewing direction to the mesh's origin, not to its bounding
            // centre. EndFrame sorts on it.
            float depth = glm::dot(glm::vec3(world[3]) - plan.camera.position, plan.camera.Forward());
            plan.transparent.push_back({mesh, flags, {world, tint}, depth});
            return;
        }
        // A caster must lie in the light's volume. The sweep is tested only for objects out of
        // view, since one in view is needed in both passes anyway.
        const bool casts = plan.environment.sun.castShadows && !(flags & kDrawNoShadow) &&
                           SphereInside(lightPlanes, c, r) && (inView || ShadowReachesView(c, r));
        if (!inView && !casts) {
            ++stats.culled;
            return;
        }
        // The mesh fills the high half and the flags the low half, so mesh 3 with flags 1 gives
        // 0x300000001 and two different pairs cannot collide.
        uint64_t key = static_cast<uint64_t>(mesh) << 32 | flags;
        // The index is stored only when the key is new, and it is the slot that the increment
        // below then claims.
        auto [it, fresh] = batchIndex.try_emplace(key, plan.opaqueCount);
        if (fresh) {
            // Batches past opaqueCount are left from earlier frames. Reusing them keeps the memory
            // of their instance lists, which is why the lists must be cleared here.
            if (plan.opaqueCount == plan.opaque.size()) plan.opaque.emplace_back();
            MeshBatch& b = plan.opaque[plan.opaqueCount++];
            b.mesh = mesh;
            b.flags = flags;
            b.viewOnly.clear();
            b.viewAndShadow.clear();
            b.shadowOnly.clear();
        }
        if (inView) AddReceiver(mesh, world, c);
        MeshBatch& b = plan.opaque[it->second];
        // An instance out of view gets this far only because it casts a shadow, so shadowOnly is
        // the right list for it.
        auto& list = inView ? (casts ? b.viewAndShadow : b.viewOnly) : b.shadowOnly;
        list.push_back({world, tint});
    }

    void BillboardQuad(const glm::vec3 corners[4], const glm::vec2 uvs[4], float mode, uint32_t color,
                       TextureId texture) {
        // Only the last batch is extended, which keeps the quads in submission order: textures A,
        // A, B, A give three batches.
        if (plan.billboardBatches.empty() || plan.billboardBatches.back().texture != texture)
            plan.billboardBatches.push_back({texture, false, true, static_cast<uint32_t>(plan.billboardIndices.size()), 0});
        uint32_t base = static_cast<uint32_t>(plan.billboardVertices.size());
        for (int i = 0; i < 4; ++i) plan.billboardVertices.push_back({corners[i], {uvs[i], mode}, color});
        // Corners must run around the quad, as the two triangles share the diagonal from 0 to 2.
        // Indices count from the start of the vertex list, so the second quad gets 4, 5, 6, 4, 6,
        // 7.
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) plan.billboardIndices.push_back(base + i);
        plan.billboardBatches.back().indexCount += 6;
    }

    // Builds the sun's orthographic matrix and the planes that Submit culls casters with. It reads
    // plan.environment, so BeginFrame must store that first.
    void ComputeLight() {
        const SunLight& sun = plan.environment.sun;
        glm::vec3 dir = glm::length(sun.direction) > 1e-6f ? glm::normalize(sun.direction) : glm::vec3(0, -1, 0);
        const float r = std::max(1.0f, sun.shadowRadius);
        // Moves the eye far enough back to catch casters between the sun and the covered ground:
        // radius 10 puts it 60 behind the centre, and the far plane at 120 leaves as much depth
        // beyond.
        const float back = r * 2.0f + 40.0f;
        // An up vector parallel to the light would make the view matrix degenerate, so a steep sun
        // uses z.
        glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
        glm::mat4 view = glm::lookAt(sun.shadowCenter - dir * back, sun.shadowCenter, up);
        glm::mat4 proj = glm::ortho(-r, r, -r, r, 0.1f, back + r * 2.0f + 40.0f);
        glm::mat4 vp = proj * view;
        // Snap to whole texels so shadows do not shimmer while the camera moves.
        const float size = static_cast<float>(std::max(16, quality.shadowMapSize));
        // The world origin serves as the fixed reference. If it falls at texel 100.3, the whole
        // map shifts by -0.3 texels, and since the projection is orthographic every other point
        // shifts by the same amount.
        glm::vec4 o = vp * glm::vec4(0, 0, 0, 1);
        glm::vec2 texels = glm::vec2(o) * (size * 0.5f);
        glm::vec2 snapped = glm::round(texels);
        glm::vec2 offset = (snapped - texels) / (size * 0.5f);
        glm::mat4 fix = glm::translate(glm::mat4(1.0f), glm::vec3(offset, 0.0f));
        plan.lightViewProj = fix * vp;
        // World size of one texel: radius 20 on a 2048 map gives 40 / 2048, about 0.02 metres.
        plan.shadowTexel = 2.0f * r / size;
        sunDirection = dir;
        // Taken from the snapped matrix, so culling and drawing agree on the edge of the map.
        ExtractPlanes(plan.lightViewProj, lightPlanes);
    }

    // Where in the shadow map the lit pixels of this frame can look: the
    // camera's frustum cut to the height range of what it sees, seen from
    // the sun, with a margin for the filter taps and the normal offset.
    void ComputeShadowArea() {
        // Still inverted from BeginFrame, so nothing in view receives shadows. The result is an
        // inverted rectangle too, with its low corner above its high one, meaning empty.
        if (receiverLow > receiverHigh) {
            plan.shadowArea = glm::vec4(1.0f, 1.0f, -1.0f, -1.0f);
            return;
        }
        const glm::mat4 inv = glm::inverse(plan.camera.projection * plan.camera.view);
        glm::vec3 corner[8];
        for (int i = 0; i < 8; ++i) {
            const glm::vec4 p = inv * glm::vec4(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f, 1.0f);
            // Undoes the projection: bits 0, 1 and 2 of the index choose the side in x, y and z,
            // and dividing by w gives the world position.
            corner[i] = glm::vec3(p) / (std::abs(p.w) > 1e-12f ? p.w : 1e-12f);
        }
        glm::vec2 lo(1e30f), hi(-1e30f);
        auto add = [&](const glm::vec3& w) {
            const glm::vec4 l = plan.lightViewProj * glm::vec4(w, 1.0f);
            lo = glm::min(lo, glm::vec2(l));
            hi = glm::max(hi, glm::vec2(l));
        };
        for (const glm::vec3& c : corner)
            if (c.y >= receiverLow && c.y <= receiverHigh) add(c);
        // The frustum's twelve edges (corners differing in one index bit),
        // where they cross the bottom and the top of the height range.
        for (int a = 0; a < 8; ++a)
            for (int bit = 1; bit < 8; bit <<= 1) {
                // When the bit is already set, b equals a and is skipped, so each edge is visited
                // once, from the end where that bit is clear.
                const int b = a | bit;
                if (b == a) continue;
                const glm::vec3 &p = corner[a], &q = corner[b];
                for (float y : {receiverLow, receiverHigh}) {
                    // A positive product means both ends lie on the same side of this height. A
                    // nearly level edge is skipped because the division below would blow up.
                    if ((p.y - y) * (q.y - y) > 0.0f || std::abs(q.y - p.y) < 1e-9f) continue;
                    // The fraction along the edge: from height 10 down to -10, height 5 is reached
                    // at (5 - 10) / -20 = 0.25.
                    add(glm::mix(p, q, (y - p.y) / (q.y - p.y)));
                }
            }
        // The map spans two units, so 8 / size is four texels on each side. If no point was added,
        // lo stays above hi through the clamping and the area remains empty.
        const float margin = 8.0f / static_cast<float>(std::max(16, quality.shadowMapSize));
        lo = glm::max(lo - margin, glm::vec2(-1.0f));
        hi = glm::min(hi + margin, glm::vec2(1.0f));
        plan.shadowArea = glm::vec4(lo, hi);
    }

    // Works from the finished plan, so it needs no back end. Submissions, culled meshes and
    // particles were already counted while recording, so this must run once per frame or the sums
    // would double.
    void CountStats() {
        const bool shadows = plan.environment.sun.castShadows;
        for (size_t i = 0; i < plan.opaqueCount; ++i) {
            const MeshBatch& b = plan.opaque[i];
            const int tris = meshTriangles[b.mesh];
            if (b.ViewCount() > 0) {
                stats.drawCalls += quality.depthPrepass ? 2 : 1;  // the camera's depth first, then colour
                // A batch is one instanced call however many copies it holds: ten copies of a
                // 12-triangle mesh add 120 triangles. A depth prepass adds a call but not its
                // triangles.
                stats.triangles += tris * static_cast<int>(b.ViewCount());
            }
            if (shadows && b.ShadowCount() > 0) {
                ++stats.drawCalls;
                ++stats.shadowDrawCalls;
                stats.shadowTriangles += tris * static_cast<int>(b.ShadowCount());
            }
        }
        for (const auto& t : plan.transparent) {
            stats.drawCalls += 2;  // depth then colour, so a fading object hides its own inside
            stats.triangles += meshTriangles[t.mesh];
        }
        for (const auto& b : plan.billboardBatches) {
            ++stats.drawCalls;
            stats.triangles += static_cast<int>(b.indexCount / 3);
        }
        for (const auto& b : plan.labelBatches) {
            ++stats.drawCalls;
            stats.triangles += static_cast<int>(b.indexCount / 3);
        }
        for (const auto& c : plan.ui.Commands()) {
            ++stats.drawCalls;
            ++stats.uiDrawCalls;
            stats.triangles += static_cast<int>(c.indexCount / 3);
        }
        stats.uiQuads = plan.ui.QuadCount();
    }
};

Renderer::Renderer(RendererBackend backend, RendererSettings settings) : impl_(std::make_unique<Impl>()) {
    impl_->kind = backend;
    impl_->settings = settings;
    if (backend == RendererBackend::OpenGL) impl_->backend = MakeGlBackend();
}

Renderer::~Renderer() = default;

// Passes the wanted settings to the back end along with the quality record that Quality() returns.
// Without a back end that record keeps its defaults. On failure the initialized flag is not set,
// and frames are then recorded and counted but not rendered.
bool Renderer::Initialize(std::string& error) {
    Impl& d = *impl_;
    RenderQuality wanted;
    wanted.msaaSamples = d.settings.msaaSamples;
    wanted.shadowMapSize = d.settings.shadowMapSize;
    wanted.shadowTaps = d.settings.shadowTaps;
    wanted.depthPrepass = d.settings.depthPrepass;
    if (d.backend && !d.backend->Initialize(wanted, d.quality, error)) return false;
    d.initialized = true;
    return true;
}

bool Renderer::IsNull() const { return impl_->backend == nullptr; }

const RenderQuality& Renderer::Quality() const { return impl_->quality; }

MeshId Renderer::CreateMesh(const MeshData& mesh) {
    Impl& d = *impl_;
    // The id is the index of the slot pushed next, so it must be taken before the push.
    MeshId id = static_cast<MeshId>(d.meshTriangles.size());
    d.meshTriangles.push_back(mesh.TriangleCount());
    glm::vec3 lo, hi;
    mesh.Bounds(lo, hi);
    const glm::vec3 centre = (lo + hi) * 0.5f;
    float radius2 = 0.0f;
    // The farthest vertex from the box's centre gives a tighter sphere than the box's corner: a
    // ball of radius 1 gets 1 here instead of 1.73.
    for (const MeshVertex& v : mesh.vertices) radius2 = std::max(radius2, glm::dot(v.position - centre, v.position - centre));
    d.meshBounds.emplace_back(centre, std::sqrt(radius2));
    d.meshHalfSize.push_back((hi - lo) * 0.5f);
    if (d.backend) d.backend->UploadMesh(id, mesh);
    return id;
}

ModelId Renderer::AddModel(ModelData model) {
    Impl& d = *impl_;
    Impl::ModelEntry entry;
    // The meshes are created while the model still holds its vertices; the move below empties it.
    for (const auto& part : model.parts) entry.partMeshes.push_back(CreateMesh(part.mesh));
    entry.data = std::move(model);
    // Parts are built a triangle at a time, so their vertex lists carry the
    // spare room of growing; kept for the model's life (icons, product looks,
    // the gallery read them), they keep only what they hold.
    for (auto& part : entry.data.parts) part.mesh.vertices.shrink_to_fit();
    auto it = d.modelByName.find(entry.data.name);
    if (it != d.modelByName.end()) {
        // A known name keeps its id, so code holding that id draws the new model from now on. Its
        // parts have new mesh ids, so mesh ids fetched earlier through PartMesh must be fetched
        // again.
        d.models[it->second] = std::move(entry);
        return it->second;
    }
    ModelId id = static_cast<ModelId>(d.models.size());
    d.modelByName[entry.data.name] = id;
    d.models.push_back(std::move(entry));
    return id;
}

int Renderer::LoadModels(const std::filesystem::path& folder, std::vector<std::string>& errors) {
    auto models = LoadModelFolder(folder, errors);
    for (auto& m : models) AddModel(std::move(m));
    // Counts every model that loaded, including those that replaced an earlier one of the same
    // name.
    return static_cast<int>(models.size());
}

ModelId Renderer::FindModel(std::string_view name) const {
    auto it = impl_->modelByName.find(std::string(name));
    return it == impl_->modelByName.end() ? 0 : it->second;
}

// The pointer leads into the models vector, which moves its entries when it grows, so fetch it
// again after adding models. It is null for id 0 and unknown ids.
const ModelData* Renderer::GetModel(ModelId id) const {
    if (id == 0 || id >= impl_->models.size()) return nullptr;
    return &impl_->models[id].data;
}

MeshId Renderer::PartMesh(ModelId id, int part) const {
    if (id == 0 || id >= impl_->models.size()) return 0;
    const auto& meshes = impl_->models[id].partMeshes;
    return part >= 0 && part < static_cast<int>(meshes.size()) ? meshes[part] : 0;
}

int Renderer::MeshTriangles(MeshId mesh) const {
    return mesh < impl_->meshTriangles.size() ? impl_->meshTriangles[mesh] : 0;
}

// Ids count up from 1 and are not reused after DestroyTexture. The null renderer hands them out as
// well, so callers can treat 0 as no texture with either kind.
TextureId Renderer::CreateTexture(int width, int height, TextureFormat format, const uint8_t* pixels, bool smooth) {
    TextureId id = impl_->nextTexture++;
    if (impl_->backend) impl_->backend->UploadTexture(id, width, height, format, pixels, smooth);
    return id;
}

void Renderer::UpdateTexture(TextureId texture, int x, int y, int width, int height, const uint8_t* pixels) {
    if (impl_->backend) impl_->backend->UpdateTexture(texture, x, y, width, height, pixels);
}

void Renderer::DestroyTexture(TextureId texture) {
    if (impl_->backend) impl_->backend->DestroyTexture(texture);
}

void Renderer::BeginFrame(int drawableWidth, int drawableHeight, const Camera& camera, const Environment& env) {
    Impl& d = *impl_;
    FramePlan& p = d.plan;
    p.width = drawableWidth;
    p.height = drawableHeight;
    p.camera = camera;
    p.environment = env;
    // Only the count is reset; Submit recycles the batches themselves.
    p.opaqueCount = 0;
    p.transparent.clear();
    p.billboardVertices.clear();
    p.billboardIndices.clear();
    p.billboardBatches.clear();
    p.labelVertices.clear();
    p.labelIndices.clear();
    p.labelBatches.clear();
    p.ui.Clear();
    d.batchIndex.clear();
    d.stats = RenderStats{};
    d.inFrame = true;
    // Both sets of planes must be ready before the first draw call, since Submit culls at once and
    // does not look at an instance again.
    d.ExtractPlanes(camera.projection * camera.view, d.viewPlanes);
    d.ComputeLight();
    // Starting inverted lets the first receiver set both ends of the range, and marks a frame
    // without receivers.
    d.receiverLow = 1e30f;
    d.receiverHigh = -1e30f;
}

void Renderer::DrawMesh(MeshId mesh, const glm::mat4& world, const glm::vec4& tint, uint32_t flags) {
    impl_->Submit(mesh, world, tint, flags);
}

void Renderer::PartMatrices(const ModelData& model, const glm::mat4& world, std::span<const glm::mat4> partPose,
                            std::vector<glm::mat4>& out) {
    out.resize(model.parts.size());
    for (size_t i = 0; i < model.parts.size(); ++i) {
        const ModelPart& part = model.parts[i];
        // Pivots are in model space but the matrices are chained, so each part moves only by the
        // difference: a parent at height 1 and a child at height 3 give a step of 2. Parents must
        // come first, because out[parent] is read here.
        glm::vec3 parentPivot = part.parent >= 0 ? model.parts[part.parent].pivot : glm::vec3(0.0f);
        const glm::mat4& parent = part.parent >= 0 ? out[part.parent] : world;
        glm::mat4 m = parent * glm::translate(glm::mat4(1.0f), part.pivot - parentPivot);
        // Applied after the move to the pivot, so the pose turns the part about that point, and
        // children inherit it through the chain. Parts beyond the end of the span keep their
        // default pose.
        if (i < partPose.size()) m = m * partPose[i];
        out[i] = m;
    }
}

void Renderer::DrawModel(ModelId model, const glm::mat4& world, const glm::vec4& tint, uint32_t flags,
                         std::span<const glm::mat4> partPose) {
    Impl& d = *impl_;
    if (model == 0 || model >= d.models.size()) return;
    const auto& entry = d.models[model];
    PartMatrices(entry.data, world, partPose, d.partScratch);
    for (size_t i = 0; i < entry.partMeshes.size(); ++i) d.Submit(entry.partMeshes[i], d.partScratch[i], tint, flags);
}

void Renderer::DrawParticles(const ParticleSystem& system) {
    Impl& d = *impl_;
    const ParticleSettings& s = system.Settings();
    // Counts all live particles, including those skipped below because their size has shrunk to
    // zero.
    d.stats.particles += system.Count();
    if (s.model) {
        // Mesh particles are opaque: colour over life tints them, and they
        // shrink out rather than fade.
        for (const Particle& p : system.Particles()) {
            glm::mat4 m = glm::translate(glm::mat4(1.0f), p.position);
            m = glm::rotate(m, glm::radians(p.rotation), p.axis);
            // Scale acts first, then rotation, then translation, so a particle turns about its own
            // origin and its size does not stretch its position.
            m = glm::scale(m, glm::vec3(system.SizeOf(p)));
            glm::vec4 c = system.ColorOf(p);
            // Alpha is forced to 1 so that Submit batches the particles as opaque instances
            // instead of sorting each one as a transparent draw.
            DrawModel(s.model, m, {c.r, c.g, c.b, 1.0f}, kDrawNoShadow);
        }
        return;
    }
    const glm::vec3 right = d.plan.camera.Right(), up = d.plan.camera.Up();
    const float mode = s.texture ? 2.0f : 0.0f;
    // The corners start at the bottom left, so the first takes the largest v, as the top of a
    // picture has the smallest.
    const glm::vec2 uvs[4] = {{s.uv.min.x, s.uv.max.y}, {s.uv.max.x, s.uv.max.y}, {s.uv.max.x, s.uv.min.y}, {s.uv.min.x, s.uv.min.y}};
    const glm::vec2 disc[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const Particle& p : system.Particles()) {
        float h = system.SizeOf(p) * 0.5f;
        if (h <= 0.0f) continue;
        float a = glm::radians(p.rotation);
        // Turning the camera's own axes spins the quad in the screen plane, so it faces the viewer
        // at any angle.
        glm::vec3 r = (right * std::cos(a) + up * std::sin(a)) * h;
        glm::vec3 u = (up * std::cos(a) - right * std::sin(a)) * h;
        glm::vec3 c[4] = {p.position - r - u, p.position + r - u, p.position + r + u, p.position - r + u};
        d.BillboardQuad(c, s.texture ? uvs : disc, mode, PackColor(system.ColorOf(p)), s.texture);
    }
}

void Renderer::DrawRain(const RainEffect& rain) {
    Impl& d = *impl_;
    const RainSettings& s = rain.Settings();
    const glm::vec3 v = rain.Velocity();
    const glm::vec3 along = glm::normalize(v) * s.streakLength;
    const uint32_t color = PackColor(s.color);
    const glm::vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const RainDrop& drop : rain.Drops()) {
        if (!drop.alive) continue;
        glm::vec3 toCam = d.plan.camera.position - drop.position;
        // Perpendicular to both the streak and the line to the camera, so the thin quad shows its
        // full width to the viewer.
        glm::vec3 side = glm::cross(along, toCam);
        float len = glm::length(side);
        // Looking straight along the streak leaves no sideways direction, and the division below
        // would fail.
        if (len < 1e-6f) continue;
        side *= (s.streakWidth * 0.5f) / len;
        glm::vec3 tail = drop.position - along;
        glm::vec3 c[4] = {tail - side, tail + side, drop.position + side, drop.position - side};
        d.BillboardQuad(c, uvs, 1.0f, color, 0);
    }
    // Splashes: two short streaks thrown up and out from the landing point,
    // growing and fading, so the ground reads wet.
    if (s.splashSeconds <= 0.0f) return;
    const glm::vec3 right = d.plan.camera.Right();
    for (const RainSplash& splash : rain.Splashes()) {
        if (splash.age < 0.0f) continue;
        const float t = splash.age / s.splashSeconds;
        // Grows from 40 to 100 percent over the splash's life: with splashSize 0.3, from 0.12 to
        // 0.3 metres. Meanwhile the alpha falls to zero.
        const float size = s.splashSize * (0.4f + 0.6f * t);
        glm::vec4 tint = s.color;
        tint.a *= 1.0f - t;
        const uint32_t splashColor = PackColor(tint);
        for (float sideways : {-1.0f, 1.0f}) {
            // Each arm leans outwards by 0.6 of its height, one to the left and one to the right
            // of the screen.
            const glm::vec3 out = right * (sideways * size * 0.6f) + glm::vec3(0.0f, size, 0.0f);
            const glm::vec3 width = right * (s.streakWidth * 0.5f);
            const glm::vec3 base = splash.position + right * (sideways * size * 0.15f);
            glm::vec3 c[4] = {base - width, base + width, base + out + width, base + out - width};
            d.BillboardQuad(c, uvs, 1.0f, splashColor, 0);
        }
    }
}

void Renderer::DrawWorldLabel(const WorldLabel& label, std::span<const WorldQuad> quads) {
    Impl& d = *impl_;
    FramePlan& p = d.plan;
    glm::vec3 right, up;
    if (label.faceCamera) {
        right = p.camera.Right();
        up = p.camera.Up();
    } else {
        right = label.rotation * glm::vec3(1, 0, 0);
        up = label.rotation * glm::vec3(0, 1, 0);
    }
    right *= label.scale;
    up *= label.scale;
    auto& batches = p.labelBatches;
    // Labels share a batch only when texture, coverage and depth test all match the last one.
    // Grouping labels by these before drawing saves draw calls.
    if (batches.empty() || batches.back().texture != label.texture || batches.back().coverage != label.coverage ||
        batches.back().depthTest != label.depthTest)
        batches.push_back({label.texture, label.coverage, label.depthTest, static_cast<uint32_t>(p.labelIndices.size()), 0});
    const uint32_t color = PackColor(label.color);
    const float mode = static_cast<float>(label.coverage ? UiMode::Coverage : UiMode::Image);
    for (const WorldQuad& q : quads) {
        glm::vec2 half = (q.max - q.min) * 0.5f;
        if (half.x <= 0.0f || half.y <= 0.0f) continue;
        // Label units have y up; atlas rows have v down.
        const glm::vec2 corner[4] = {{q.min.x, q.max.y}, {q.max.x, q.max.y}, {q.max.x, q.min.y}, {q.min.x, q.min.y}};
        const glm::vec2 uv[4] = {q.uv.min, {q.uv.max.x, q.uv.min.y}, q.uv.max, {q.uv.min.x, q.uv.max.y}};
        // Offset from the quad's centre with y running down, like the atlas: the first corner is
        // the top left in label space, yet its local y is negative.
        const glm::vec2 local[4] = {{-half.x, -half.y}, {half.x, -half.y}, {half.x, half.y}, {-half.x, half.y}};
        uint32_t base = static_cast<uint32_t>(p.labelVertices.size());
        for (int i = 0; i < 4; ++i) {
            UiVertex v;
            v.position = label.position + right * corner[i].x + up * corner[i].y;
            v.uv = uv[i];
            v.local = local[i];
            v.halfSize = half;
            v.color = color;
            v.borderColor = 0;
            v.params = {0, 0, 1, mode};
            p.labelVertices.push_back(v);
        }
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) p.labelIndices.push_back(base + i);
        batches.back().indexCount += 6;
    }
}

UiBatch& Renderer::Ui() { return impl_->plan.ui; }

const RenderStats& Renderer::EndFrame() {
    Impl& d = *impl_;
    // Calling this again without a new BeginFrame returns the same counts and renders nothing.
    if (!d.inFrame) return d.stats;
    d.inFrame = false;
    FramePlan& p = d.plan;
    // Farthest first, so that nearer transparent meshes blend over those behind them.
    std::sort(p.transparent.begin(), p.transparent.end(),
              [](const TransparentDraw& a, const TransparentDraw& b) { return a.depth > b.depth; });
    // Must wait until every mesh is submitted, as the receivers' height range is complete only
    // now.
    d.ComputeShadowArea();
    d.CountStats();
    if (d.backend && d.initialized) d.backend->Render(p);
    return d.stats;
}

const RenderStats& Renderer::Stats() const { return impl_->stats; }

IconAtlas Renderer::BakeIcons(std::span<const std::string> modelNames, int cellSize) {
    Impl& d = *impl_;
    IconAtlas atlas;
    atlas.cellSize = cellSize > 0 ? cellSize : d.settings.iconCellSize;
    std::vector<std::pair<std::string, ModelId>> found;
    for (const auto& name : modelNames) {
        ModelId id = FindModel(name);
        if (id == 0)
            Log::Warn("Icon for unknown model \"{}\" skipped", name);
        else
            found.emplace_back(name, id);
    }
    if (found.empty()) return atlas;
    // The grid is as square as possible: 5 icons give 3 columns and, rounding up, 2 rows with one
    // cell left over.
    const int cols = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(found.size()))));
    const int rows = static_cast<int>((found.size() + cols - 1) / cols);
    atlas.width = cols * atlas.cellSize;
    atlas.height = rows * atlas.cellSize;
    for (size_t i = 0; i < found.size(); ++i) {
        int cx = static_cast<int>(i) % cols, cy = static_cast<int>(i) / cols;
        // Cells are filled in before any drawing, so the null renderer returns the same layout
        // without pixels or a texture. A name listed twice takes two cells, and the later one is
        // found.
        atlas.cells[found[i].first] = {{static_cast<float>(cx) / cols, static_cast<float>(cy) / rows},
                                       {static_cast<float>(cx + 1) / cols, static_cast<float>(cy + 1) / rows}};
    }
    if (!d.backend || !d.initialized) return atlas;
    // Baking calls BeginFrame itself, which would wipe the plan being recorded.
    if (d.inFrame) {
        Log::Warn("Icons are baked between frames, not inside one; {} icons left blank", found.size());
        return atlas;
    }

    // Each icon is drawn at twice its size and averaged down (premultiplied)
    // for smooth edges against the transparent background.
    const int big = atlas.cellSize * 2;
    // Starts fully transparent, so an icon whose rendering fails below is left blank without
    // disturbing the others.
    atlas.pixels.assign(static_cast<size_t>(atlas.width) * atlas.height * 4, 0);
    std::vector<uint8_t> cell;
    for (size_t i = 0; i < found.size(); ++i) {
        const ModelData& model = d.models[found[i].second].data;
        glm::vec3 center = (model.boundsMin + model.boundsMax) * 0.5f;
        float radius = std::max(0.05f, glm::length(model.boundsMax - model.boundsMin) * 0.5f);
        glm::vec3 viewDir = glm::normalize(glm::vec3(0.7f, 0.55f, 1.0f));
        Camera cam;
        // At four radii the model lies between three and five radii from the camera, well within
        // the clip range of 0.5 to 8.
        cam.position = center + viewDir * radius * 4.0f;
        cam.view = glm::lookAt(cam.position, center, glm::vec3(0, 1, 0));
        // Fit the orthographic window to the model's own vertices (its
        // silhouette, not its box), square, with a small margin.
        glm::vec2 lo(1e9f), hi(-1e9f);
        for (const auto& part : model.parts)
            for (const auto& v : part.mesh.vertices) {
                // Vertices are relative to their part's pivot, so adding it gives the default
                // pose. This matches the draw below, which passes no part poses.
                glm::vec2 p(cam.view * glm::vec4(v.position + part.pivot, 1.0f));
                lo = glm::min(lo, p);
                hi = glm::max(hi, p);
            }
        glm::vec2 mid = (lo + hi) * 0.5f;
        // Half the longer side plus 6 percent; using it for both directions keeps the picture's
        // proportions.
        float e = std::max(hi.x - lo.x, hi.y - lo.y) * 0.5f * 1.06f;
        cam.projection = glm::ortho(mid.x - e, mid.x + e, mid.y - e, mid.y + e, radius * 0.5f, radius * 8.0f);
        Environment env;
        env.clearColor = glm::vec4(0.0f);
        env.sun.direction = glm::normalize(glm::vec3(-0.35f, -1.0f, -0.6f));
        env.sun.color = glm::vec3(1.0f, 0.96f, 0.9f);
        env.sun.intensity = 1.05f;
        env.sun.shadowCenter = center;
        env.sun.shadowRadius = radius * 1.2f;
        env.ambient.sky = glm::vec3(0.75f, 0.78f, 0.85f);
        env.ambient.ground = glm::vec3(0.55f, 0.45f, 0.38f);
        env.ambient.intensity = 0.75f;
        BeginFrame(big, big, cam, env);
        DrawModel(found[i].second, glm::mat4(1.0f));
        // Closes the frame by hand: EndFrame would send the plan to Render, while this picture has
        // to come back as pixels.
        d.inFrame = false;
        // EndFrame is bypassed, so the shadow area must be worked out here or it would be left
        // from an earlier frame.
        d.ComputeShadowArea();
        if (!d.backend->RenderToPixels(d.plan, cell)) continue;
        int cx = static_cast<int>(i) % cols, cy = static_cast<int>(i) / cols;
        for (int y = 0; y < atlas.cellSize; ++y) {
            for (int x = 0; x < atlas.cellSize; ++x) {
                float acc[4] = {0, 0, 0, 0};
                for (int sy = 0; sy < 2; ++sy)
                    for (int sx = 0; sx < 2; ++sx) {
                        const uint8_t* px = &cell[(static_cast<size_t>(y * 2 + sy) * big + (x * 2 + sx)) * 4];
                        float a = px[3] / 255.0f;
                        // Weighting by alpha keeps the background out of the edges: one opaque red
                        // pixel among three clear ones stays full red, with alpha 64 instead of
                        // 255.
                        for (int k = 0; k < 3; ++k) acc[k] += px[k] * a;
                        acc[3] += a;
                    }
                uint8_t* out = &atlas.pixels[(static_cast<size_t>(cy * atlas.cellSize + y) * atlas.width +
                                              (cx * atlas.cellSize + x)) * 4];
                // A fully clear block has no colour to average and would divide by zero, so it
                // keeps the zeros it started with.
                if (acc[3] > 0.0f)
                    for (int k = 0; k < 3; ++k) out[k] = static_cast<uint8_t>(std::clamp(acc[k] / acc[3], 0.0f, 255.0f));
                out[3] = static_cast<uint8_t>(std::lround(acc[3] / 4.0f * 255.0f));
            }
        }
    }
    // Clears what the last icon's draw added, so Stats() does not report baking as a frame.
    d.stats = RenderStats{};
    atlas.texture = CreateTexture(atlas.width, atlas.height, TextureFormat::Rgba8, atlas.pixels.data(), true);
    return atlas;
}

}  // namespace tb
