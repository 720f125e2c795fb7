/*
 * A single-shot timer is the gate: while it runs, Admit refuses and leaves its remaining time
 * untouched.
 */
#include "TRequestGate.h"

TRequestGate::TRequestGate(int interval, QObject* parent) : QObject(parent)
{
    TimerRequest.setInterval(interval);
    TimerRequest.setSingleShot(true);
}

bool TRequestGate::Admit()
{
    if (TimerRequest.isActive())
        return false;
    TimerRequest.start();
    return true;
}
