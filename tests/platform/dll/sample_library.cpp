// A small outside library for the binding tests. It is built several times under the same file
// name, "sample.dll", into different folders; SAMPLE_VARIANT tells the copies apart.

extern "C" int SampleVariant() { return SAMPLE_VARIANT; }

extern "C" int SampleAdd(int a, int b) { return a + b; }
