#pragma once

#include <QtGlobal>

// Makes the kernel give up on a connection whose peer vanished without a reset: sent data left
// unacknowledged for `timeoutMs`, or an idle link whose probes go unanswered for about as long,
// fails the socket with a time-out. Does nothing where the options are not available.
void EnableDeadPeerDetection(qintptr descriptor, int timeoutMs);
