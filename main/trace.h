// The log-file mirror of the trace output (internal to orvexapp).
#ifndef ORX_MAIN_TRACE_H
#define ORX_MAIN_TRACE_H

extern "C" void ORXAPP_PrintRoutingUSBDevice(const char* text);

#endif
