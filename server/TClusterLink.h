#pragma once

#include "ServerFrames.h"
#include "TRedisConnection.h"
#include "TRedisSubscriber.h"
#include "Types.h"

#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// A user as the cluster's shared roster holds it.
struct TClusterUser
{
    std::uint64_t Order = 0; // the Id as a number: Ids are handed out in joining order
    std::string Id;
    std::string Nick;
    std::string Avatar;
    TUserStatus Status = usNormal;
    std::string Node;
};

// What the link tells the channel; called on the link's loop.
class IClusterChannel
{
public:
    virtual ~IClusterChannel() = default;
    virtual void ClusterFrame(const TSharedFrame& frame) = 0;
    virtual void ClusterDeliver(const std::string& id, const TSharedFrame& frame) = 0;
    virtual void ClusterJoined(TClusterUser user) = 0;
    virtual void ClusterLeft(const std::string& id) = 0;
    virtual void ClusterNodeGone(const std::string& node) = 0;
    // The whole shared roster read anew (after a reconnect or a missed event).
    virtual void ClusterRoster(std::vector<TClusterUser> users) = 0;
    // The users of this node, to register again after Redis lost them.
    virtual std::vector<std::pair<TClusterUser, std::string>> ClusterLocalUsers() = 0;
};

// This node's part in a chat shared through Redis: the nick claims, the Ids, the roster and the
// events every node fans out to its own clients. Calls may come from any loop; the work and
// every callback run on the loop given here.
class TClusterLink
{
public:
    struct TClaim
    {
        enum TResult
        {
            Claimed,
            Clash,
            Unavailable
        } Result = Unavailable;
        std::string Value; // the Id, or the nick that holds the claim
    };
    using TClaimDone = std::function<void(TClaim)>;

    TClusterLink(asio::io_context& io, IClusterChannel& channel, std::string address, std::string node,
                 std::string password = {});
    ~TClusterLink();

    void Start();
    // The nick key must be free on this node already; claims it everywhere and gives an Id.
    void Claim(TClusterUser user, std::string nickKey, TClaimDone done);
    void Rename(TClusterUser user, std::string oldKey, std::string newKey, TSharedFrame frame,
                TClaimDone done);
    void Left(std::string id, std::string nickKey);
    void StatusChanged(TClusterUser user, TSharedFrame frame);
    void Publish(TSharedFrame frame);
    void Deliver(std::string id, TSharedFrame frame);
    // Removes this node's users from the shared roster; `done` runs once that is answered or
    // could not be.
    void Stop(std::function<void()> done);

    static std::string Record(const TClusterUser& user);
    // Runs once, the first time the link has registered and read the roster.
    std::function<void()> OnReady;
    // Another live node holds this node's name: the link has given up and does nothing more.
    std::function<void()> OnNameTaken;

private:
    void Connect();
    void OnUp();
    void OnDown();
    void Register();
    void ClaimName(std::chrono::steady_clock::time_point giveUpAt);
    void RegisterUsers();
    void Refresh();
    void Resync();
    void OnMessage(std::string_view message);
    void Apply(std::string_view message);
    std::string NextSeq() { return std::to_string(++FSeq); }
    std::string Key(std::string_view name) const { return FPrefix + std::string(name); }
    template <typename F> void Run(F&& work);
    void Refused(const char* what, const std::string& reason);
    // The verb whose messages reach every node's subscription, as this node's connection found it.
    std::string PublishVerb() const { return FEvents.PublishCommand(); }

    asio::io_context& FIo;
    IClusterChannel& FChannel;
    std::string FNode;
    std::string FToken; // this run's, in the liveness key
    std::string FPrefix;
    std::string FChannelName;
    TRedisConnection FCommands;
    TRedisSubscriber FEvents;
    asio::steady_timer FRetry;
    asio::steady_timer FRefresh;
    std::chrono::milliseconds FBackoff{100};
    std::uint64_t FSeq = 0;
    std::unordered_map<std::string, std::uint64_t> FSeen; // last sequence number of each node
    bool FRegistered = false;
    bool FEverRegistered = false;
    int FOwnReaps = 0; // removals of our own last run, whose notice is ours to ignore
    bool FStopping = false;
    bool FResyncing = false;
    bool FRefusalSaid = false;          // once per outage, not once per retry
    std::vector<std::string> FHeldBack; // events that arrived while the roster was being read
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};
