#pragma once

#include "Frames.h"
#include "Types.h"

#include <string_view>
#include <vector>

// What a received frame means, already taken apart; the chat client turns each call into its event.
// Views point into the frame and are valid for the call only.
class TFrameSink
{
public:
    virtual ~TFrameSink() = default;

    virtual void LoginAccepted(std::string_view reply) = 0;
    virtual void CloseOrder() = 0;
    virtual void ChatLine(std::string_view text, TMessageKind kind) = 0;
    virtual void Request(std::string_view id) = 0;
    virtual void PrivateMessage(std::string_view id, std::string_view text) = 0;
    virtual void UserList(const std::vector<TUserRecord>& users) = 0;
    virtual void UserInfo(std::string_view id, std::string_view avatar, std::string_view nick) = 0;
    virtual void UserStatus(std::string_view id, TUserStatus status) = 0;
    virtual void ChannelList(const std::vector<std::string_view>& channels) = 0;
    virtual void ServerError(std::string_view text) = 0;
};
