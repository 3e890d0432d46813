/*
 * Answers the HI_UNF_AVPLAY calls from memory and decodes nothing: up to four players hold the
 * attributes, channel bits, callbacks and counters that the calls set. Driver calls that name a
 * player take the module lock and pass CheckPlayer. A player goes from Create through ChnOpen and
 * SetAttr to Start, which needs its channels open; Destroy and DeInit return it to the blank
 * state. The ORXSIM_ functions at the end hand out copies of that state, and a registered reset
 * clears the whole module.
 */
#include "platform/chipsim/avplay.h"

#include <string.h>

#include <mutex>

#include "platform/chipsim/sim_record.h"

namespace {

// A handle is this base plus the slot index, so four slots give 0x00D10000 to 0x00D10003 and a
// zero handle is invalid.
constexpr uint32_t kHandleBase = 0x00D10000u;
constexpr uint32_t kMaxPlayers = 4;
constexpr uint32_t kNoPid = 0x1FFFu;

struct Player {
    ORXSIM_AvplayState state;
};

struct AvplayModule {
    std::mutex lock;
    bool bInit = false;
    std::vector<std::string> libs;
    Player players[kMaxPlayers];
};

// Never destroyed: driver threads may wait in it until the process ends.
AvplayModule& Module() {
    static AvplayModule* module = new AvplayModule();
    return *module;
}

// Replaces the whole state, callbacks and created mark included, so the slot's handle stops
// resolving. The PIDs become kNoPid because Running would take PID 0 for a real one.
void ResetPlayer(Player& p) {
    p.state = ORXSIM_AvplayState{};
    p.state.ui4VideoPid = p.state.ui4AudioPid = p.state.ui4PcrPid = kNoPid;
}

void ResetModule() {
    AvplayModule& m = Module();
    std::lock_guard<std::mutex> guard(m.lock);
    m.bInit = false;
    m.libs.clear();
    for (Player& p : m.players) ResetPlayer(p);
}

// Initialised for its side effect, the registration of ResetModule. Module() builds its object on
// first use, so a reset is valid however early it comes.
const bool kResetRegistered = ORXSIM_RegisterReset(ResetModule);

// The player of a handle, or null. Called with the module lock held.
Player* FindPlayer(AvplayModule& m, uint32_t handle) {
    // For example, 0x00D10002 gives index 2, while 0x00D10004 gives 4 and is refused. A handle
    // below the base wraps in this unsigned subtraction, hence the separate comparison.
    uint32_t index = handle - kHandleBase;
    if (handle < kHandleBase || index >= kMaxPlayers || !m.players[index].state.bCreated) return nullptr;
    return &m.players[index];
}

bool ValidChannel(uint32_t chn) {
    return chn >= HI_UNF_AVPLAY_CHN_AUD && chn <= HI_UNF_AVPLAY_CHN_BOTH;
}

// Common guard of the player calls: injected fault, module state, handle.
uint32_t CheckPlayer(AvplayModule& m, uint32_t fault, uint32_t handle, Player** out) {
    // The order decides which error is seen: an injected fault wins, then a missing Init, then the
    // handle. An unknown handle before Init thus gives NOT_INIT, not BAD_PARAM. The first two
    // returns leave *out untouched.
    if (fault != 0) return fault;
    if (!m.bInit) return ORXSIM_ERR_NOT_INIT;
    *out = FindPlayer(m, handle);
    return *out ? 0 : ORXSIM_ERR_BAD_PARAM;
}

}  // namespace

// 32-bit FNV-1a: each byte is mixed in before the multiplication, which wraps modulo 2^32. Size 0
// returns the start value without reading data; the single byte 0x61 gives 0xE40C292C.
uint32_t ORXSIM_Fnv1a(const uint8_t* data, uint32_t size) {
    uint32_t hash = 2166136261u;
    for (uint32_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 16777619u;
    return hash;
}

extern "C" uint32_t HI_UNF_AVPLAY_Init(void) {
    AvplayModule& m = Module();
    ORXSIM_Call call(m.lock, "HI_UNF_AVPLAY_Init", "%s", "");
    if (call.Fault()) return call.Fault();
    m.bInit = true;
    return 0;
}

// Drops every player, so all handles are invalid afterwards even if Init follows. The library
// names stay, and no injected fault is looked up, so this call returns 0.
extern "C" uint32_t HI_UNF_AVPLAY_DeInit(void) {
    AvplayModule& m = Module();
    std::lock_guard<std::mutex> guard(m.lock);
    ORXSIM_Record("HI_UNF_AVPLAY_DeInit", "%s", "");
    m.bInit = false;
    for (Player& p : m.players) ResetPlayer(p);
    return 0;
}

extern "C" uint32_t HI_UNF_AVPLAY_RegADecLib(const char* libName) {
    if (!libName) return ORXSIM_ERR_BAD_PARAM;
    AvplayModule& m = Module();
    ORXSIM_Call call(m.lock, "HI_UNF_AVPLAY_RegADecLib", "%s", libName);
    if (call.Fault()) return call.Fault();
    // Needs no Init beforehand. The name is copied, and registering it twice lists it twice.
    m.libs.push_back(libName);
    return 0;
}

// Touches no module state, so it takes no lock, works before Init and leaves no record. The
// default buffer of 0x200000 bytes is 2 MiB.
extern "C" uint32_t HI_UNF_AVPLAY_GetDefaultConfig(HI_UNF_AVPLAY_Config* config, uint32_t streamType) {
    if (!config) return ORXSIM_ERR_BAD_PARAM;
    *config = HI_UNF_AVPLAY_Config{};
    config->ui4StreamType = streamType;
    config->ui4BufferSize = 0x200000u;
    return 0;
}

extern "C" uint32_t HI_UNF_AVPLAY_Create(const HI_UNF_AVPLAY_Config* config, uint32_t* handle) {
    AvplayModule& m = Module();
    std::lock_guard<std::mutex> guard(m.lock);
    // Must come before the record, which reads the buffer size through config.
    if (!config || !handle) return ORXSIM_ERR_BAD_PARAM;
    ORXSIM_Record("HI_UNF_AVPLAY_Create", "buffer=0x%x", config->ui4BufferSize);
    if (uint32_t fault = ORXSIM_TakeFault("HI_UNF_AVPLAY_Create")) return fault;
    if (!m.bInit) return ORXSIM_ERR_NOT_INIT;
    // Takes the lowest free slot: with slots 0 and 2 in use the new handle is 0x00D10001, so a
    // destroyed player's handle value can return. A fifth player gets BAD_STATE and *handle stays
    // unwritten.
    for (uint32_t i = 0; i < kMaxPlayers; ++i) {
        Player& p = m.players[i];
        if (p.state.bCreated) continue;
        ResetPlayer(p);
        p.state.bCreated = true;
        p.state.ui4BufferSize = config->ui4BufferSize;
        *handle = kHandleBase + i;
        return 0;
    }
    return ORXSIM_ERR_BAD_STATE;
}

extern "C" uint32_t HI_UNF_AVPLAY_Destroy(uint32_t handle) {
    AvplayModule& m = Module();
    std::lock_guard<std::mutex> guard(m.lock);
    ORXSIM_Record("HI_UNF_AVPLAY_Destroy", "0x%x", handle);
    Player* p = nullptr;
    if (uint32_t err = CheckPlayer(m, ORXSIM_TakeFault("HI_UNF_AVPLAY_Destroy"), handle, &p)) return err;
    ResetPlayer(*p);
    return 0;
}

extern "C" uint32_t HI_UNF_AVPLAY_ChnOpen(uint32_t handle, uint32_t chn, const void* attr) {
    AvplayModule& m = Module();
    std::lock_guard<std::mutex> guard(m.lock);
    ORXSIM_Record("HI_UNF_AVPLAY_ChnOpen", "0x%x %u", handle, chn);
    Player* p = nullptr;
    if (uint32_t err = CheckPlayer(m, ORXSIM_TakeFault("HI_UNF_AVPLAY_ChnOpen"), handle, &p)) return err;
    if (!ValidChannel(chn)) return ORXSIM_ERR_BAD_PARAM;
    p->state.ui4OpenChannels |= chn;
    return 0;
}

extern "C" uint32_t HI_UNF_AVPLAY_ChnClose(uint32_t handle, uint32_t chn) {
    AvplayModule& m = Module();
    std::lock_guard<std::mutex> guard(m.lock);
    ORXSIM_Record("HI_UNF_AVPLAY_ChnClose", "0x%x %u", handle, chn);
    Player* p = nullptr;
    if (uint32_t err = CheckPlayer(m, ORXSIM_TakeFault("HI_UNF_AVPLAY_ChnClose"), handle, &p)) return err;
    if (!ValidChannel(chn)) return ORXSIM_ERR_BAD_PARAM;
    p->state.ui4OpenChannels &= ~chn;
    // Closing also stops, which keeps the running channels a subset of the open ones; a later
    // Start needs ChnOpen again.
    p->state.ui4RunningChannels &= ~chn;
    return 0;
}

extern "C" uint32_t HI_UNF_AVPLAY_SetAttr(uint32_t handle, uint32_t attrId, const void* attr) {
    AvplayModule& m = Module();
    std::lock_guard<std::mutex> guard(m.lock);
    Player* p = nullptr;
    uint32_t err = attr ? CheckPlayer(m, ORXSIM_TakeFault("HI_UNF_AVPLAY_SetAttr"), handle, &p) : ORXSIM_ERR_BAD_PARAM;
    if (err != 0) {
        ORXSIM_Record("HI_UNF_AVPLAY_SetAttr", "0x%x %u failed", handle, attrId);
        return err;
    }
    ORXSIM_AvplayState& s = p->state;
    // attrId decides which type attr is read as, so the two must match. A value is stored before
    // it is recorded and applies at once, also while channels run.
    switch (attrId) {
    case HI_UNF_AVPLAY_ATTR_ADEC:
        s.stAdec = *static_cast<const HI_UNF_AVPLAY_AdecAttr*>(attr);
        // This caller pointer is not kept, so GetAttr hands back null in its place.
        s.stAdec.pvPrivate = nullptr;
        ORXSIM_Record("HI_UNF_AVPLAY_SetAttr", "0x%x adec codec=0x%x", handle, s.stAdec.ui4Codec);
        return 0;
    case HI_UNF_AVPLAY_ATTR_VDEC:
        s.stVdec = *static_cast<const HI_UNF_AVPLAY_VdecAttr*>(attr);
        ORXSIM_Record("HI_UNF_AVPLAY_SetAttr", "0x%x vdec codec=%u", handle, s.stVdec.ui4Codec);
        return 0;
    case HI_UNF_AVPLAY_ATTR_AUD_PID:
        s.ui4AudioPid = *static_cast<const uint32_t*>(attr);
        ORXSIM_Record("HI_UNF_AVPLAY_SetAttr", "0x%x audpid=0x%x", handle, s.ui4AudioPid);
        return 0;
    case HI_UNF_AVPLAY_ATTR_VID_PID:
        s.ui4VideoPid = *static_cast<const uint32_t*>(attr);
        ORXSIM_Record("HI_UNF_AVPLAY_SetAttr", "0x%x vidpid=0x%x", handle, s.ui4VideoPid);
        return 0;
    case HI_UNF_AVPLAY_ATTR_PCR_PID:
        s.ui4PcrPid = *static_cast<const uint32_t*>(attr);
        ORXSIM_Record("HI_UNF_AVPLAY_SetAttr", "0x%x pcrpid=0x%x", handle, s.ui4PcrPid);
        return 0;
    case HI_UNF_AVPLAY_ATTR_SYNC:
        s.stSync = *static_cast<const HI_UNF_AVPLAY_SyncAttr*>(attr);
        ORXSIM_Record("HI_UNF_AVPLAY_SetAttr", "0x%x sync", handle);
        return 0;
    case HI_UNF_AVPLAY_ATTR_MULTI_AUD: {
        const HI_UNF_AVPLAY_MultiAud* multi = static_cast<const HI_UNF_AVPLAY_MultiAud*>(attr);
        if (multi->i1Count <= 0 || !multi->pui4Pids || !multi->pstAttrs) return ORXSIM_ERR_BAD_PARAM;
        // Copies the PIDs, replacing an earlier list, so the caller's array may go away after the
        // call. The single audio PID is unaffected, and pstAttrs must be non-null although its
        // contents are not read.
        s.aui4MultiAudPids.assign(multi->pui4Pids, multi->pui4Pids + multi->i1Count);
        ORXSIM_Record("HI_UNF_AVPLAY_SetAttr", "0x%x multiaud count=%d", handle, multi->i1Count);
        return 0;
    }
    default:
        return ORXSIM_ERR_BAD_PARAM;
    }
}

extern "C" uint32_t HI_UNF_AVPLAY_GetAttr(uint32_t handle, uint32_t attrId, void* attr) {
    AvplayModule& m = Module();
    std::lock_guard<std::mutex> guard(m.lock);
    Player* p = nullptr;
    if (!attr) return ORXSIM_ERR_BAD_PARAM;
    if (uint32_t err = CheckPlayer(m, ORXSIM_TakeFault("HI_UNF_AVPLAY_GetAttr"), handle, &p)) return err;
    const ORXSIM_AvplayState& s = p->state;
    // The multi-audio list can be set but not read here, so asking for it falls to the default.
    switch (attrId) {
    case HI_UNF_AVPLAY_ATTR_ADEC: *static_cast<HI_UNF_AVPLAY_AdecAttr*>(attr) = s.stAdec; return 0;
    case HI_UNF_AVPLAY_ATTR_VDEC: *static_cast<HI_UNF_AVPLAY_VdecAttr*>(attr) = s.stVdec; return 0;
    case HI_UNF_AVPLAY_ATTR_AUD_PID: *static_cast<uint32_t*>(attr) = s.ui4AudioPid; return 0;
    case HI_UNF_AVPLAY_ATTR_VID_PID: *static_cast<uint32_t*>(attr) = s.ui4VideoPid; return 0;
    case HI_UNF_AVPLAY_ATTR_PCR_PID: *static_cast<uint32_t*>(attr) = s.ui4PcrPid; return 0;
    case HI_UNF_AVPLAY_ATTR_SYNC: *static_cast<HI_UNF_AVPLAY_SyncAttr*>(attr) = s.stSync; return 0;
    default: return ORXSIM_ERR_BAD_PARAM;
    }
}

namespace {

// The start under the module lock; a video start on a PID hands back the new-frame callback
// to call once the lock is released (the callback may unregister itself).
uint32_t StartChannels(AvplayModule& m, uint32_t handle, uint32_t chn, HI_UNF_AVPLAY_EventCallback* newFrame) {
    std::lock_guard<std::mutex> guard(m.lock);
    Player* p = nullptr;
    uint32_t err = CheckPlayer(m, ORXSIM_TakeFault("HI_UNF_AVPLAY_Start"), handle, &p);
    // Every requested channel must be open: if just video is open, a start of both fails as a
    // whole and video does not start either.
    if (err == 0 && (!ValidChannel(chn) || (p->state.ui4OpenChannels & chn) != chn)) err = ORXSIM_ERR_BAD_STATE;
    if (err != 0) {
        ORXSIM_Record("HI_UNF_AVPLAY_Start", "0x%x %u failed", handle, chn);
        return err;
    }
    ORXSIM_AvplayState& s = p->state;
    s.ui4RunningChannels |= chn;
    if (chn & HI_UNF_AVPLAY_CHN_VID) {
        ORXSIM_Record("HI_UNF_AVPLAY_Start", "0x%x video pid=0x%x codec=%u pcr=0x%x", handle, s.ui4VideoPid,
                      s.stVdec.ui4Codec, s.ui4PcrPid);
        // Without a PID the channel is marked as running, but no start is counted and no callback
        // is due. With one, each start counts, even on a channel that already runs.
        if (s.ui4VideoPid != kNoPid) {
            s.ui4VideoStarts++;
            *newFrame = s.apfEvent[HI_UNF_AVPLAY_EVENT_NEW_VID_FRAME];
        }
    }
    if (chn & HI_UNF_AVPLAY_CHN_AUD)
        ORXSIM_Record("HI_UNF_AVPLAY_Start", "0x%x audio pid=0x%x codec=0x%x pcr=0x%x", handle, s.ui4AudioPid,
                      s.stAdec.ui4Codec, s.ui4PcrPid);
    return 0;
}

bool Running(const ORXSIM_AvplayState& s, uint32_t chn, uint32_t pid) {
    return (s.ui4RunningChannels & chn) && pid != kNoPid;
}

}  // namespace

extern "C" uint32_t HI_UNF_AVPLAY_Start(uint32_t handle, uint32_t chn, const void* opt) {
    HI_UNF_AVPLAY_EventCallback newFrame = nullptr;
    uint32_t err = StartChannels(Module(), handle, chn, &newFrame);
    // Runs on the caller's thread before Start returns. The lock is not recursive, so a callback
    // made under it would deadlock on calling a function that takes it. After an error newFrame is
    // still null.
    if (newFrame) newFrame(handle, HI_UNF_AVPLAY_EVENT_NEW_VID_FRAME, 0);
    return err;
}

extern "C" uint32_t HI_UNF_AVPLAY_Stop(uint32_t handle, uint32_t chn, const HI_UNF_AVPLAY_StopOpt* opt) {
    AvplayModule& m = Module();
    std::lock_guard<std::mutex> guard(m.lock);
    // Recorded before the checks, so refused stops appear too. Mode and timeout have no other
    // effect.
    ORXSIM_Record("HI_UNF_AVPLAY_Stop", "0x%x %u mode=%u timeout=%u", handle, chn, opt ? opt->ui4Mode : 0u,
                  opt ? opt->ui4Timeout : 0u);
    Player* p = nullptr;
    if (uint32_t err = CheckPlayer(m, ORXSIM_TakeFault("HI_UNF_AVPLAY_Stop"), handle, &p)) return err;
    if (!ValidChannel(chn)) return ORXSIM_ERR_BAD_PARAM;
    // Stopping a channel that does not run is accepted, as the system stops before every start.
    p->state.ui4RunningChannels &= ~chn;
    return 0;
}

extern "C" uint32_t HI_UNF_AVPLAY_DecodeIFrame(uint32_t handle, const HI_UNF_AVPLAY_IFrame* frame, void* capture) {
    AvplayModule& m = Module();
    std::lock_guard<std::mutex> guard(m.lock);
    Player* p = nullptr;
    uint32_t err = CheckPlayer(m, ORXSIM_TakeFault("HI_UNF_AVPLAY_DecodeIFrame"), handle, &p);
    if (err == 0 && (!frame || !frame->pu1Data || frame->ui4Size == 0 || capture)) err = ORXSIM_ERR_BAD_PARAM;
    if (err != 0) {
        ORXSIM_Record("HI_UNF_AVPLAY_DecodeIFrame", "0x%x failed", handle);
        return err;
    }
    ORXSIM_AvplayState& s = p->state;
    s.ui4IFrameCount++;
    // The picture is kept as size and hash, not as data, so the caller may free its buffer once
    // the call returns.
    s.ui4IFrameSize = frame->ui4Size;
    s.ui4IFrameHash = ORXSIM_Fnv1a(frame->pu1Data, frame->ui4Size);
    ORXSIM_Record("HI_UNF_AVPLAY_DecodeIFrame", "0x%x size=%u hash=0x%08x codec=%u", handle, frame->ui4Size,
                  s.ui4IFrameHash, frame->ui4Codec);
    return 0;
}

extern "C" uint32_t HI_UNF_AVPLAY_GetStatusInfo(uint32_t handle, HI_UNF_AVPLAY_StatusInfo* status) {
    AvplayModule& m = Module();
    std::lock_guard<std::mutex> guard(m.lock);
    Player* p = nullptr;
    if (!status) return ORXSIM_ERR_BAD_PARAM;
    if (uint32_t err = CheckPlayer(m, ORXSIM_TakeFault("HI_UNF_AVPLAY_GetStatusInfo"), handle, &p)) return err;
    const ORXSIM_AvplayState& s = p->state;
    *status = HI_UNF_AVPLAY_StatusInfo{};
    status->ui4RunningChannels = s.ui4RunningChannels;
    status->bAudioPresent = Running(s, HI_UNF_AVPLAY_CHN_AUD, s.ui4AudioPid);
    status->bVideoPresent = Running(s, HI_UNF_AVPLAY_CHN_VID, s.ui4VideoPid);
    // Grows by one for each video start with a PID and each accepted still: two starts and one
    // still give 3. Stop does not lower it; resetting the player does.
    status->ui4VideoFrameCount = s.ui4VideoStarts + s.ui4IFrameCount;
    return 0;
}

// No buffer is modelled: it reads as empty (1) when no channel runs and as filled (0) while audio
// or video does.
extern "C" uint32_t HI_UNF_AVPLAY_IsBuffEmpty(uint32_t handle, uint32_t* empty) {
    AvplayModule& m = Module();
    std::lock_guard<std::mutex> guard(m.lock);
    Player* p = nullptr;
    if (!empty) return ORXSIM_ERR_BAD_PARAM;
    if (uint32_t err = CheckPlayer(m, ORXSIM_TakeFault("HI_UNF_AVPLAY_IsBuffEmpty"), handle, &p)) return err;
    *empty = p->state.ui4RunningChannels == 0;
    return 0;
}

extern "C" uint32_t HI_UNF_AVPLAY_RegisterEvent(uint32_t handle, uint32_t event, HI_UNF_AVPLAY_EventCallback callback) {
    AvplayModule& m = Module();
    ORXSIM_Call call(m.lock, "HI_UNF_AVPLAY_RegisterEvent", "0x%x %u", handle, event);
    Player* p = nullptr;
    if (uint32_t err = CheckPlayer(m, call.Fault(), handle, &p)) return err;
    if (event >= HI_UNF_AVPLAY_EVENT_COUNT || !callback) return ORXSIM_ERR_BAD_PARAM;
    // One callback per event: a second registration is refused, even with the same function, until
    // UnRegisterEvent clears the entry. Stop and ChnClose leave callbacks registered.
    if (p->state.apfEvent[event]) return ORXSIM_ERR_BAD_STATE;
    p->state.apfEvent[event] = callback;
    return 0;
}

extern "C" uint32_t HI_UNF_AVPLAY_UnRegisterEvent(uint32_t handle, uint32_t event) {
    AvplayModule& m = Module();
    ORXSIM_Call call(m.lock, "HI_UNF_AVPLAY_UnRegisterEvent", "0x%x %u", handle, event);
    Player* p = nullptr;
    if (uint32_t err = CheckPlayer(m, call.Fault(), handle, &p)) return err;
    if (event >= HI_UNF_AVPLAY_EVENT_COUNT) return ORXSIM_ERR_BAD_PARAM;
    p->state.apfEvent[event] = nullptr;
    return 0;
}

bool ORXSIM_AvplayGetState(uint32_t handle, ORXSIM_AvplayState* out) {
    AvplayModule& m = Module();
    std::lock_guard<std::mutex> guard(m.lock);
    // Goes past CheckPlayer, so reading the state takes no injected fault. The caller gets a full
    // copy made under the lock.
    Player* p = FindPlayer(m, handle);
    if (!p || !out) return false;
    *out = p->state;
    return true;
}

std::vector<uint32_t> ORXSIM_AvplayHandles() {
    AvplayModule& m = Module();
    std::lock_guard<std::mutex> guard(m.lock);
    std::vector<uint32_t> handles;
    // Listed in slot order, not in order of creation: slots 0 and 2 give 0x00D10000 and
    // 0x00D10002.
    for (uint32_t i = 0; i < kMaxPlayers; ++i) {
        if (m.players[i].state.bCreated) handles.push_back(kHandleBase + i);
    }
    return handles;
}

bool ORXSIM_AvplayIsInit() {
    AvplayModule& m = Module();
    std::lock_guard<std::mutex> guard(m.lock);
    return m.bInit;
}

std::vector<std::string> ORXSIM_AvplayRegisteredLibs() {
    AvplayModule& m = Module();
    std::lock_guard<std::mutex> guard(m.lock);
    // The copy is complete before the guard releases the lock, so later registrations do not
    // disturb it.
    return m.libs;
}

void ORXSIM_AvplayForgetLibs() {
    AvplayModule& m = Module();
    std::lock_guard<std::mutex> guard(m.lock);
    m.libs.clear();
}
