#include "TClusterLink.h"

#include "Codec.h"

#include <asio/post.hpp>

#include <algorithm>
#include <charconv>
#include <hiredis/hiredis.h>
#include <iostream>
#include <random>
#include <unistd.h>
#include <utility>

namespace {
// Liveness: refreshed every second, gone three seconds after the last refresh, so a killed
// node's users leave the others' lists within about four seconds.
constexpr auto kRefreshPeriod = std::chrono::milliseconds(1000);
// Text because it goes out as a script argument. With a refresh each second, one missed refresh
// still leaves about a second before the key expires.
constexpr const char* kLivenessMs = "3000";
// FBackoff starts at 100 ms and doubles, so the waits run 100, 200, 400, 800, 1600 and then stay
// at 2000.
constexpr auto kMaxBackoff = std::chrono::milliseconds(2000);
constexpr auto kStopWait = std::chrono::milliseconds(1000);
// A name held by another run is waited for this long (its liveness running out, if that run is
// dead) before this node gives up: a live holder refreshes it every second.
constexpr auto kNameWait = std::chrono::milliseconds(4500);
// Must stay well below kNameWait, which in turn outlasts the 3000 ms liveness: a dead run's key
// expires while there are still several tries left.
constexpr auto kNameRetry = std::chrono::milliseconds(250);

// Each script that announces publishes with the verb given right after the channel: SPUBLISH, or
// PUBLISH where Redis has no sharded channels.

// The liveness key holds the token of the run that owns the node's name: set or refreshed only
// when free or already ours, so two live nodes of one name cannot both run.
constexpr const char* kLivenessScript = R"(
local held = redis.call('GET', KEYS[1])
if held and held ~= ARGV[1] then return 0 end
redis.call('SET', KEYS[1], ARGV[1], 'PX', ARGV[2])
return 1
)";

// Claims a nick key for a new Id and announces the user, or names the holder. A refused claim
// still uses its sequence number, so that nobody reads the hole as a lost event.
constexpr const char* kJoinScript = R"(
local held = redis.call('HGET', KEYS[1], ARGV[1])
if held then
  redis.call(ARGV[8], ARGV[7], 'N ' .. ARGV[5] .. ' ' .. ARGV[6] .. ' ')
  return {0, redis.call('HGET', KEYS[3], held) or ''}
end
local id = tostring(redis.call('INCR', KEYS[2]))
local record = id .. '\29' .. ARGV[2] .. '\29' .. ARGV[3] .. '\29' .. ARGV[4] .. '\29' .. ARGV[5]
redis.call('HSET', KEYS[1], ARGV[1], id)
redis.call('HSET', KEYS[3], id, record)
redis.call('HSET', KEYS[4], id, ARGV[1])
redis.call(ARGV[8], ARGV[7], 'J ' .. ARGV[5] .. ' ' .. ARGV[6] .. ' ' .. record)
return {1, id}
)";

constexpr const char* kRenameScript = R"(
local held = redis.call('HGET', KEYS[1], ARGV[3])
if held and held ~= ARGV[1] then
  redis.call(ARGV[8], ARGV[7], 'N ' .. ARGV[5] .. ' ' .. ARGV[6] .. ' ')
  return {0, redis.call('HGET', KEYS[2], held) or ''}
end
if ARGV[2] ~= ARGV[3] and redis.call('HGET', KEYS[1], ARGV[2]) == ARGV[1] then
  redis.call('HDEL', KEYS[1], ARGV[2])
end
redis.call('HSET', KEYS[1], ARGV[3], ARGV[1])
redis.call('HSET', KEYS[2], ARGV[1], ARGV[4])
redis.call('HSET', KEYS[3], ARGV[1], ARGV[3])
redis.call(ARGV[8], ARGV[7], 'F ' .. ARGV[5] .. ' ' .. ARGV[6] .. ' ' .. ARGV[9])
return {1, ARGV[1]}
)";

constexpr const char* kLeaveScript = R"(
if redis.call('HGET', KEYS[1], ARGV[2]) == ARGV[1] then redis.call('HDEL', KEYS[1], ARGV[2]) end
redis.call('HDEL', KEYS[2], ARGV[1])
redis.call('HDEL', KEYS[3], ARGV[1])
redis.call(ARGV[6], ARGV[5], 'L ' .. ARGV[3] .. ' ' .. ARGV[4] .. ' ' .. ARGV[1])
return 1
)";

// After an outage: puts a user of this node back unless somebody took the nick meanwhile, and
// keeps the Id counter past every Id in use (a Redis restarted empty would start again at 1).
constexpr const char* kRegisterScript = R"(
local held = redis.call('HGET', KEYS[1], ARGV[2])
if held and held ~= ARGV[1] then return 0 end
redis.call('HSET', KEYS[1], ARGV[2], ARGV[1])
redis.call('HSET', KEYS[3], ARGV[1], ARGV[3])
redis.call('HSET', KEYS[4], ARGV[1], ARGV[2])
if tonumber(redis.call('GET', KEYS[2]) or '0') < tonumber(ARGV[1]) then
  redis.call('SET', KEYS[2], ARGV[1])
end
redis.call(ARGV[6], ARGV[5], 'J ' .. ARGV[4] .. ' 0 ' .. ARGV[3])
return 1
)";

// After an outage: this node's users who left meanwhile, whose leave never reached Redis.
constexpr const char* kForgetScript = R"(
local keep = {}
for i = 4, #ARGV do keep[ARGV[i]] = true end
local users = redis.call('HGETALL', KEYS[3])
for i = 1, #users, 2 do
  local id, key = users[i], users[i + 1]
  if not keep[id] then
    if redis.call('HGET', KEYS[1], key) == id then redis.call('HDEL', KEYS[1], key) end
    redis.call('HDEL', KEYS[2], id)
    redis.call('HDEL', KEYS[3], id)
    redis.call(ARGV[3], ARGV[2], 'L ' .. ARGV[1] .. ' 0 ' .. id)
  end
end
return 1
)";

// Removes the users of every node whose liveness key is gone (or of the one named), once: the
// node leaves the set in the same step, so a second reaper finds nothing.
constexpr const char* kReapScript = R"(
local gone = 0
for _, n in ipairs(redis.call('SMEMBERS', KEYS[1])) do
  if n == ARGV[4] or redis.call('EXISTS', ARGV[1] .. 'node:' .. n) == 0 then
    local members = ARGV[1] .. 'node:' .. n .. ':users'
    local users = redis.call('HGETALL', members)
    for i = 1, #users, 2 do
      if redis.call('HGET', KEYS[2], users[i + 1]) == users[i] then
        redis.call('HDEL', KEYS[2], users[i + 1])
      end
      redis.call('HDEL', KEYS[3], users[i])
    end
    redis.call('DEL', members, ARGV[1] .. 'node:' .. n)
    redis.call('SREM', KEYS[1], n)
    redis.call(ARGV[3], ARGV[2], 'R ' .. n .. ' 0 ')
    gone = gone + 1
  end
end
return gone
)";

// The view points into the reply and is good only as long as the reply is. Nil, integers, arrays
// and a null reply all come out as empty text.
std::string_view ReplyText(const redisReply* reply)
{
    return reply && (reply->type == REDIS_REPLY_STRING || reply->type == REDIS_REPLY_STATUS)
               ? std::string_view(reply->str, reply->len)
               : std::string_view();
}

// Reads what Record and kJoinScript write: Id, nick, avatar, status letters and node with GS
// between them. A damaged record gives nullopt, and the callers pass over it.
std::optional<TClusterUser> ParseRecord(std::string_view record)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t gs = record.find(GS, start);
        // For the last field the count is npos, which takes all that is left; an empty field is
        // kept as an empty string, so the count of five holds.
        fields.emplace_back(record.substr(start, gs == std::string_view::npos ? gs : gs - start));
        if (gs == std::string_view::npos)
            break;
        start = gs + 1;
    }
    if (fields.size() != 5)
        return std::nullopt;
    TClusterUser user;
    user.Id = fields[0];
    // The whole Id has to be a number: "42" gives Order 42, while "42x" stops early and an empty
    // Id is an error, and both reject the record.
    auto [end, error] = std::from_chars(user.Id.data(), user.Id.data() + user.Id.size(), user.Order);
    if (error != std::errc() || end != user.Id.data() + user.Id.size())
        return std::nullopt;
    user.Nick = fields[1];
    user.Avatar = fields[2];
    user.Status = StatusFromLetters(fields[3]);
    user.Node = fields[4];
    return user;
}

// "KIND NODE SEQ PAYLOAD": the payload runs to the end and may hold any byte.
struct TEvent
{
    // J is a user joined, L a user left, R a whole node removed, F a frame for everybody, T a
    // frame for one Id, and N a refused claim that only uses up its number.
    char Kind = 0;
    std::string_view Node;
    // Zero marks an event outside the node's numbering, as the register, forget and reap scripts
    // send them.
    std::uint64_t Seq = 0;
    std::string_view Payload;
};

std::optional<TEvent> ParseEvent(std::string_view message)
{
    if (message.size() < 2 || message[1] != ' ')
        return std::nullopt;
    TEvent event;
    event.Kind = message[0];
    const std::size_t nodeEnd = message.find(' ', 2);
    if (nodeEnd == std::string_view::npos)
        return std::nullopt;
    event.Node = message.substr(2, nodeEnd - 2);
    const std::size_t seqEnd = message.find(' ', nodeEnd + 1);
    if (seqEnd == std::string_view::npos)
        return std::nullopt;
    auto [end, error] = std::from_chars(message.data() + nodeEnd + 1, message.data() + seqEnd, event.Seq);
    if (error != std::errc() || end != message.data() + seqEnd)
        return std::nullopt;
    event.Payload = message.substr(seqEnd + 1);
    return event;
}
// A frame from another node goes to the clients as it is: anything but exactly one whole frame
// would break their framing of all that follows it.
bool IsOneFrame(std::string_view frame)
{
    return frame.size() >= 3 && frame.find(US) == frame.size() - 1;
}

// The claim scripts answer {1, value} when the nick was won and {0, the holder's record} when not.
TClusterLink::TClaim ReadClaim(redisReply* reply)
{
    TClusterLink::TClaim claim;
    if (!reply || reply->type != REDIS_REPLY_ARRAY || reply->elements != 2)
        return claim;
    const bool won = reply->element[0]->integer == 1;
    claim.Result = won ? TClusterLink::TClaim::Claimed : TClusterLink::TClaim::Clash;
    claim.Value = ReplyText(reply->element[1]);
    if (!won)
        if (auto holder = ParseRecord(claim.Value))
            claim.Value = holder->Nick;
    return claim;
}
} // namespace

TClusterLink::TClusterLink(asio::io_context& io, IClusterChannel& channel, std::string address,
                           std::string node, std::string password)
    : FIo(io), FChannel(channel), FNode(std::move(node)), FPrefix("quillo:{main}:"),
      FChannelName(FPrefix + "events"), FCommands(io, address, password), FEvents(io, address, password),
      FRetry(io), FRefresh(io)
{
    std::random_device random;
    FToken = std::to_string(random()) + "-" + std::to_string(random()) + "-" + std::to_string(getpid());
    const auto wire = [this](auto& connection) {
        connection.OnUp = [this] { OnUp(); };
        connection.OnDown = [this] { OnDown(); };
        connection.OnRefused = [this](const std::string& reason) { Refused("the cluster password", reason); };
    };
    wire(FCommands);
    wire(FEvents);
    FEvents.OnSubscribeRefused = [this](const std::string& reason) { Refused("the subscription", reason); };
    FEvents.OnSubscribed = [this] { Register(); };
    FEvents.OnMessage = [this](std::string_view message) { OnMessage(message); };
}

// Handlers still waiting in the loop hold their own copy of the FAlive pointer, so they can see
// that the link is gone without touching it.
TClusterLink::~TClusterLink()
{
    *FAlive = false;
}

void TClusterLink::Refused(const char* what, const std::string& reason)
{
    if (std::exchange(FRefusalSaid, true))
        return;
    std::cerr << "quillo-server: Redis refused " << what << " (" << reason
              << "); retrying as if it were out of reach\n";
}

// On the loop's own thread the work runs at once, so a `done` callback may run before Claim or
// Stop has returned. From another thread it is posted, and dropped if the link is gone by then.
template <typename F> void TClusterLink::Run(F&& work)
{
    if (FIo.get_executor().running_in_this_thread())
        work();
    else
        asio::post(FIo, [alive = FAlive, work = std::forward<F>(work)]() mutable {
            if (*alive)
                work();
        });
}

// The field order and separator must match ParseRecord and the record that kJoinScript puts
// together itself; Lua reads '\29' there as a decimal escape, byte 29.
std::string TClusterLink::Record(const TClusterUser& user)
{
    std::string record = user.Id;
    record.append(1, GS).append(user.Nick).append(1, GS).append(user.Avatar).append(1, GS);
    record.append(StatusToLetter(user.Status)).append(1, GS).append(user.Node);
    return record;
}

void TClusterLink::Start()
{
    Run([this] { Connect(); });
}

void TClusterLink::Connect()
{
    if (FStopping)
        return;
    // FEvents is not even opened if FCommands fails at once; OnDown then closes both and sets the
    // retry.
    if (FCommands.Open() && FEvents.Open())
        return;
    OnDown();
}

void TClusterLink::OnDown()
{
    // From here on claims are answered Unavailable and events are dropped. Held-back events can go
    // too, because the next registration reads the whole roster.
    FRegistered = false;
    FResyncing = false;
    FHeldBack.clear();
    FRefresh.cancel();
    FCommands.Close();
    FEvents.Close();
    if (FStopping)
        return;
    FRetry.expires_after(FBackoff);
    FBackoff = std::min(FBackoff * 2, kMaxBackoff);
    FRetry.async_wait([this, alive = FAlive](const asio::error_code& error) {
        if (!error && *alive)
            Connect();
    });
}

void TClusterLink::OnUp()
{
    if (!FCommands.Up() || !FEvents.Up() || FRegistered || FResyncing)
        return;
    FResyncing = true;
    FEvents.Subscribe(FChannelName);
}

void TClusterLink::Register()
{
    FResyncing = true;
    // Only the first registration of a run has to win the name and clear away the last run's
    // users. Later ones must keep the users who are still connected here.
    if (!FEverRegistered)
        return ClaimName(std::chrono::steady_clock::now() + kNameWait);
    RegisterUsers();
}

void TClusterLink::ClaimName(std::chrono::steady_clock::time_point giveUpAt)
{
    FCommands.Command({"EVAL", kLivenessScript, "1", Key("node:" + FNode), FToken, kLivenessMs},
                      [this, giveUpAt, alive = FAlive](redisReply* reply) {
                          if (!*alive || !reply || FStopping || !FResyncing)
                              return; // lost: the reconnection starts over
                          if (reply->type == REDIS_REPLY_INTEGER && reply->integer == 1) {
                              // A node restarted under its name before its liveness ran out would keep its
                              // last run's users in everybody's list.
                              FEverRegistered = true;
                              ++FOwnReaps;
                              FCommands.Command({"EVAL", kReapScript, "3", Key("nodes"), Key("nicks"),
                                                 Key("users"), FPrefix, FChannelName, PublishVerb(), FNode});
                              return RegisterUsers();
                          }
                          if (std::chrono::steady_clock::now() >= giveUpAt) {
                              FStopping = true;
                              if (OnNameTaken)
                                  OnNameTaken();
                              return;
                          }
                          FRetry.expires_after(kNameRetry);
                          FRetry.async_wait([this, giveUpAt, alive](const asio::error_code& error) {
                              if (!error && *alive && !FStopping && FResyncing)
                                  ClaimName(giveUpAt);
                          });
                      });
}

void TClusterLink::RegisterUsers()
{
    FCommands.Command({"EVAL", kLivenessScript, "1", Key("node:" + FNode), FToken, kLivenessMs});
    FCommands.Command({"SADD", Key("nodes"), FNode});
    const auto locals = FChannel.ClusterLocalUsers();
    std::vector<std::string> forget = {"EVAL",       kForgetScript, "3",
                                       Key("nicks"), Key("users"),  Key("node:" + FNode + ":users"),
                                       FNode,        FChannelName,  PublishVerb()};
    for (const auto& [user, nickKey] : locals)
        forget.push_back(user.Id);
    FCommands.Command(forget);
    for (const auto& [user, nickKey] : locals)
        FCommands.Command({"EVAL", kRegisterScript, "4", Key("nicks"), Key("ids"), Key("users"),
                           Key("node:" + FNode + ":users"), user.Id, nickKey, Record(user), FNode,
                           FChannelName, PublishVerb()});
    Resync();
}

void TClusterLink::Resync()
{
    FResyncing = true;
    FCommands.Command({"HGETALL", Key("users")}, [this](redisReply* reply) {
        if (!reply || reply->type != REDIS_REPLY_ARRAY)
            return;
        std::vector<TClusterUser> users;
        // HGETALL answers field and value in turn, so the records sit at 1, 3, 5 and so on.
        for (std::size_t i = 1; i < reply->elements; i += 2)
            if (auto user = ParseRecord(ReplyText(reply->element[i])))
                users.push_back(std::move(*user));
        // A Redis hash has no useful order. Comparing Order and not the Id text puts 9 before 10.
        std::sort(users.begin(), users.end(),
                  [](const TClusterUser& a, const TClusterUser& b) { return a.Order < b.Order; });
        FChannel.ClusterRoster(std::move(users));
        FResyncing = false;
        const bool first = !FRegistered;
        FRegistered = true;
        // Reset only after a full registration: a connection that opens and then fails before this
        // point goes on backing off.
        FBackoff = std::chrono::milliseconds(100);
        FRefusalSaid = false;
        std::vector<std::string> held;
        // Swapped out first, because Apply may find a gap and add to FHeldBack during the loop. An
        // event held back may already show in the roster just read, so the channel can hear of a
        // join it already has.
        held.swap(FHeldBack);
        for (const std::string& message : held)
            Apply(message);
        // A roster read again because of a gap finds the refresh timer already running and must
        // not start it anew.
        if (first) {
            Refresh();
            if (OnReady) {
                // Moved out and cleared before the call, so it cannot run again after a
                // reconnection or from within itself.
                auto ready = std::move(OnReady);
                OnReady = nullptr;
                ready();
            }
        }
    });
}

void TClusterLink::Refresh()
{
    // A refresh already due when the stop came would otherwise go on for ever and keep the loop,
    // and so the process, alive.
    if (FStopping)
        return;
    FCommands.Command({"EVAL", kLivenessScript, "1", Key("node:" + FNode), FToken, kLivenessMs});
    FCommands.Command({"EVAL", kReapScript, "3", Key("nodes"), Key("nicks"), Key("users"), FPrefix,
                       FChannelName, PublishVerb(), ""});
    FRefresh.expires_after(kRefreshPeriod);
    FRefresh.async_wait([this, alive = FAlive](const asio::error_code& error) {
        if (!error && *alive && FRegistered)
            Refresh();
    });
}

void TClusterLink::OnMessage(std::string_view message)
{
    // The text is copied because the view points into a reply that does not outlive this call.
    if (FResyncing)
        FHeldBack.emplace_back(message);
    else
        Apply(message);
}

void TClusterLink::Apply(std::string_view message)
{
    const auto event = ParseEvent(message);
    if (!event)
        return;
    const std::string node(event->Node);
    if (event->Kind == 'R') {
        FSeen.erase(node);
        if (node == FNode) {
            if (FOwnReaps > 0)
                --FOwnReaps;
            else if (!FStopping)
                Register(); // declared dead while still here (a stall longer than the liveness)
            return;
        }
        return FChannel.ClusterNodeGone(node);
    }
    if (node == FNode)
        return; // our own, already fanned out here
    if (event->Seq != 0) {
        std::uint64_t& last = FSeen[node];
        // Only a number past the next is a gap: the event that showed one is handled again after
        // the roster has been read, and must not show it again (a new run of a node starts at 1).
        const bool gap = last != 0 && event->Seq > last + 1;
        last = event->Seq;
        if (gap) {
            // A missed leave would leave a ghost in the list: read the roster anew.
            FHeldBack.emplace_back(message);
            return Resync();
        }
    }
    switch (event->Kind) {
    case 'F':
        if (IsOneFrame(event->Payload))
            FChannel.ClusterFrame(ShareFrame(std::string(event->Payload)));
        break;
    case 'T': {
        const std::size_t space = event->Payload.find(' ');
        if (space != std::string_view::npos && IsOneFrame(event->Payload.substr(space + 1)))
            FChannel.ClusterDeliver(std::string(event->Payload.substr(0, space)),
                                    ShareFrame(std::string(event->Payload.substr(space + 1))));
        break;
    }
    case 'J':
        if (auto user = ParseRecord(event->Payload))
            FChannel.ClusterJoined(std::move(*user));
        break;
    case 'L':
        FChannel.ClusterLeft(std::string(event->Payload));
        break;
    default:
        break;
    }
}

void TClusterLink::Claim(TClusterUser user, std::string nickKey, TClaimDone done)
{
    Run([this, user = std::move(user), nickKey = std::move(nickKey), done = std::move(done)] {
        if (!FRegistered)
            return done({});
        FCommands.Command({"EVAL", kJoinScript, "4", Key("nicks"), Key("ids"), Key("users"),
                           Key("node:" + FNode + ":users"), nickKey, user.Nick, user.Avatar,
                           StatusToLetter(user.Status), FNode, NextSeq(), FChannelName, PublishVerb()},
                          [done](redisReply* reply) { done(ReadClaim(reply)); });
    });
}

void TClusterLink::Rename(TClusterUser user, std::string oldKey, std::string newKey, TSharedFrame frame,
                          TClaimDone done)
{
    Run([this, user = std::move(user), oldKey = std::move(oldKey), newKey = std::move(newKey),
         frame = std::move(frame), done = std::move(done)] {
        if (!FRegistered)
            return done({});
        FCommands.Command({"EVAL", kRenameScript, "3", Key("nicks"), Key("users"),
                           Key("node:" + FNode + ":users"), user.Id, oldKey, newKey, Record(user), FNode,
                           NextSeq(), FChannelName, PublishVerb(), *frame},
                          [done](redisReply* reply) { done(ReadClaim(reply)); });
    });
}

void TClusterLink::Left(std::string id, std::string nickKey)
{
    Run([this, id = std::move(id), nickKey = std::move(nickKey)] {
        if (FRegistered)
            FCommands.Command({"EVAL", kLeaveScript, "3", Key("nicks"), Key("users"),
                               Key("node:" + FNode + ":users"), id, nickKey, FNode, NextSeq(), FChannelName,
                               PublishVerb()});
    });
}

void TClusterLink::StatusChanged(TClusterUser user, TSharedFrame frame)
{
    Run([this, user = std::move(user), frame = std::move(frame)] {
        if (!FRegistered)
            return;
        FCommands.Command({"HSET", Key("users"), user.Id, Record(user)});
        FCommands.Command({PublishVerb(), FChannelName, "F " + FNode + " " + NextSeq() + " " + *frame});
    });
}

void TClusterLink::Publish(TSharedFrame frame)
{
    Run([this, frame = std::move(frame)] {
        if (FRegistered)
            FCommands.Command({PublishVerb(), FChannelName, "F " + FNode + " " + NextSeq() + " " + *frame});
    });
}

void TClusterLink::Deliver(std::string id, TSharedFrame frame)
{
    Run([this, id = std::move(id), frame = std::move(frame)] {
        if (FRegistered)
            FCommands.Command(
                {PublishVerb(), FChannelName, "T " + FNode + " " + NextSeq() + " " + id + " " + *frame});
    });
}

void TClusterLink::Stop(std::function<void()> done)
{
    Run([this, done = std::move(done)] {
        FStopping = true;
        FRetry.cancel();
        FRefresh.cancel();
        if (!FRegistered) {
            FCommands.Close();
            FEvents.Close();
            return done();
        }
        auto once = std::make_shared<std::function<void()>>(done);
        auto finish = [this, once] {
            if (!*once)
                return;
            auto call = std::move(*once);
            *once = nullptr;
            FRetry.cancel();
            FCommands.Close();
            FEvents.Close();
            call();
        };
        FCommands.Command({"EVAL", kReapScript, "3", Key("nodes"), Key("nicks"), Key("users"), FPrefix,
                           FChannelName, PublishVerb(), FNode},
                          [this, finish](redisReply*) { asio::post(FIo, finish); });
        FRetry.expires_after(kStopWait);
        FRetry.async_wait([finish](const asio::error_code& error) {
            if (!error)
                finish();
        });
    });
}
