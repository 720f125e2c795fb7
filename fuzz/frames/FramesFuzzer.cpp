// The client's receive path over arbitrary bytes: reassembly cut into reads at points the input picks,
// then every frame dispatched into a sink that records what it was told and checks it.
#include "Codec.h"
#include "FrameDispatch.h"
#include "Frames.h"
#include "FuzzCheck.h"
#include "TFrameBuffer.h"
#include "TFrameSink.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {
// Longer lists are left to the one-pass decoders alone: the reference is quadratic.
constexpr std::size_t kCheckedFields = 256;

// A field never holds its own separator or a terminator, and never reaches outside the frame.
void CheckField(std::string_view frame, std::string_view field, bool mayHoldGs = true)
{
    Check(field.empty() ||
          (field.data() >= frame.data() && field.data() + field.size() <= frame.data() + frame.size()));
    Check(field.find(US) == std::string_view::npos);
    Check(field.find(RS) == std::string_view::npos);
    Check(mayHoldGs || field.find(GS) == std::string_view::npos);
}

class TRecordingSink : public TFrameSink
{
public:
    TRecordingSink(std::string_view frame, bool throwing) : FFrame(frame), FThrowing(throwing)
    {
        FBody = frame.size() > 2 ? frame.substr(2) : std::string_view();
    }

    int Calls = 0;

    void LoginAccepted(std::string_view reply) override
    {
        Field(reply, 1);
        Record();
    }
    void CloseOrder() override { Record(); }
    void ChatLine(std::string_view text, TMessageKind kind) override
    {
        Check(kind <= mkSystem);
        CheckField(FFrame, text, kind != mkSystem);
        Record();
    }
    void Request(std::string_view id) override
    {
        Field(id, 1);
        Record();
    }
    void PrivateMessage(std::string_view id, std::string_view text) override
    {
        Field(id, 1);
        Field(text, 2);
        Record();
    }
    void UserList(const std::vector<TUserRecord>& users) override
    {
        Check(users.size() == static_cast<std::size_t>(CountSeparators(FBody, RS)) + 1);
        for (std::size_t i = 0; i < users.size() && i < kCheckedFields; ++i) {
            const std::string field = GetField(FBody, RS, static_cast<int>(i) + 1);
            Check(users[i].Nick == GetField(field, GS, 1));
            Check(users[i].Id == GetField(field, GS, 2));
            Check(users[i].Avatar == GetField(field, GS, 3));
            Check(users[i].Status == StatusFromLetters(GetField(field, GS, 4)));
        }
        Record();
    }
    void UserInfo(std::string_view id, std::string_view avatar, std::string_view nick) override
    {
        Field(id, 1);
        Field(avatar, 3);
        Field(nick, 2);
        Record();
    }
    void UserStatus(std::string_view id, TUserStatus status) override
    {
        Field(id, 1);
        Check(status <= usSleep);
        Check(status == StatusFromLetters(GetField(FBody, RS, 2)));
        Record();
    }
    void ChannelList(const std::vector<std::string_view>& channels) override
    {
        Check(channels.size() == static_cast<std::size_t>(CountSeparators(FBody, RS)) + 1);
        for (std::size_t i = 0; i < channels.size(); ++i) {
            CheckField(FFrame, channels[i]);
            if (i < kCheckedFields)
                Check(channels[i] == GetField(FBody, RS, static_cast<int>(i) + 1));
        }
        Record();
    }
    void ServerError(std::string_view text) override
    {
        Field(text, 1);
        Record();
    }

private:
    // Each field handed on must be the one the linear reference decoder gives.
    void Field(std::string_view value, int index)
    {
        CheckField(FFrame, value);
        Check(value == GetField(FBody, RS, index));
    }
    // The chat client's slots may fail; the caller must survive it.
    void Record()
    {
        ++Calls;
        if (FThrowing)
            throw std::runtime_error("slot failed");
    }

    std::string_view FFrame;
    std::string_view FBody;
    bool FThrowing;
};

std::vector<std::string> Reassemble(std::string_view stream, std::size_t chunk)
{
    std::vector<std::string> frames;
    TFrameBuffer buffer;
    for (std::size_t pos = 0; pos < stream.size(); pos += chunk) {
        buffer.Append(stream.substr(pos, chunk));
        while (auto frame = buffer.TakeFrame())
            frames.emplace_back(*frame);
        Check(buffer.Pending() <= TFrameBuffer::kMaxUserListSize + 64);
    }
    return frames;
}

// The client's path: frames handed over in place where they lie whole within one read.
std::vector<std::string> Feed(std::string_view stream, std::size_t chunk)
{
    std::vector<std::string> frames;
    TFrameBuffer buffer;
    for (std::size_t pos = 0; pos < stream.size(); pos += chunk) {
        const std::string_view read = stream.substr(pos, chunk);
        buffer.Feed(read.data(), read.size(), [&](std::string_view frame) {
            frames.emplace_back(frame);
            return true;
        });
        Check(buffer.Pending() <= TFrameBuffer::kMaxUserListSize + 64);
    }
    return frames;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the read size and whether the sink's slots fail.
    const std::size_t chunk = 1 + data[0] % 64;
    const bool throwing = (data[0] & 0x80) != 0;
    const std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);

    const std::vector<std::string> frames = Reassemble(stream, chunk);
    // Where the reads were cut must not change which frames come out.
    Check(frames == Reassemble(stream, stream.size() + 1));
    Check(frames == Feed(stream, chunk));
    for (const std::string& frame : frames) {
        Check(!frame.empty() && frame.back() == US);
        TRecordingSink sink(frame, throwing);
        try {
            DispatchFrame(frame, sink);
        } catch (const std::runtime_error&) {
            Check(throwing);
        }
        Check(sink.Calls <= 1);
    }
    return 0;
}
