#pragma once
// The workstation's name and network address, read once at start-up.
#include <QString>

// The local host name.
QString LocalHostName();

// The first IPv4 address of an active network interface other than the loopback;
// "127.0.0.1" when the workstation has no such address.
QString LocalIPv4Address();
