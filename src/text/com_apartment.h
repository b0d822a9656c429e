#pragma once
// COM initialisation of the calling thread around one request or one object's life.
//
// Each ComUninitialize undoes the latest ComInitialize of the same thread that is not yet undone,
// and calls CoUninitialize only if that initialisation counted. An initialisation that the
// thread refuses because it already runs in the multithreaded model is not undone, so that it
// cannot end the initialisation of the code that chose that model.

// CoInitialize(null), its result ignored: a thread that is already initialised passes too.
void ComInitialize();

// ComInitialize, run as the initialiser of a new object; the object is not used.
void ComInitializeWithParam(const void* object);

void ComUninitialize();
