/* The C side of collision.cpp: a C99 program with its own RELEASE, REQUIRES, GUARDED_BY, min, max and
 * Vec4 includes the C header. */
void RELEASE(int aLock);
void REQUIRES(int aLock);
struct GUARDED_BY
{
	int mBy;
};
static int min(int aA, int aB) { return aB < aA ? aB : aA; }
static int max(int aA, int aB) { return aA < aB ? aB : aA; }
typedef struct Vec4
{
	float mX, mY, mZ, mW;
} Vec4;

#include <cantabo/cantabo_c.h>

int collide(void)
{
	Cantabo *engine = Cantabo_create();
	Vec4 v = {1, 2, 3, 4};
	struct GUARDED_BY g = {min(1, 2) + max(3, 4)};
	int result = Cantabo_init(engine) == CANTABO_NO_ERROR ? g.mBy : (int)v.mX;
	Cantabo_destroy(engine);
	return result;
}
