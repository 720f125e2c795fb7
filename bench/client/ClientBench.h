#pragma once

#include <string>

// Figures of the chat client with the real user list and chat view, each beside a baseline measured
// in the same run; a target missed prints MISSED.
void RosterFigures();
void BurstFigures();

void Verdict(const char* what, double value, double limit, const char* unit);
double ThreadCpuMs();
class TClientChat;
// Runs a real event loop (QTest's waits sleep 10 ms between turns, which the figures would show)
// for `ms`, or until the client's connection ends.
void RunLoop(int ms, TClientChat* untilClosed = nullptr);
// A frame as the server sends it: class, code, body, US.
std::string RawFrame(int frameClass, int code, const std::string& body);
