// A program whose own names a library's headers must leave alone: function-like names that thread
// annotations take as macros, the min and max that a header's macros would swallow, and a Vec4 of its
// own. It includes every public header, names the engine as Engine after "using namespace Cantabo;",
// and compiles as C++17 (the install test builds it; nothing here needs to run).
void RELEASE(int aLock);
void REQUIRES(int aLock);
struct GUARDED_BY
{
	int mBy;
};
template <class T> T min(T aA, T aB) { return aB < aA ? aB : aA; }
template <class T> T max(T aA, T aB) { return aA < aB ? aB : aA; }
struct Vec4
{
	float mX, mY, mZ, mW;
};

#include CANTABO_ALL_PUBLIC_HEADERS

using namespace Cantabo;

int collide()
{
	Engine *engine = Cantabo_create();
	Vec4 v = {1, 2, 3, 4};
	GUARDED_BY g = {min(1, 2) + max(3, 4)};
	int result = Cantabo_init(engine) == CANTABO_NO_ERROR ? g.mBy : (int)v.mX;
	Cantabo_destroy(engine);
	return result;
}
