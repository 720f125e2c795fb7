#pragma once

#include <cstdint>

// A received frame's handler by class and code, for the client's and the server's route tables.
// A table holds a dozen rows, so a scan is as quick as an index and the table is the only data.
template <typename THandler> struct TFrameRoute
{
    std::uint8_t Class;
    std::uint8_t Code;
    THandler Handler;
    bool AnyCode = false; // the route takes every code of its class
};

// The first route of the class and code, or nullptr.
template <typename TRoutes>
constexpr const typename TRoutes::value_type* FindRoute(const TRoutes& routes, std::uint8_t frameClass,
                                                        std::uint8_t code)
{
    for (const auto& route : routes)
        if (route.Class == frameClass && (route.AnyCode || route.Code == code))
            return &route;
    return nullptr;
}
