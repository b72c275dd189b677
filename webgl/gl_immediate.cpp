// Immediate mode: glVertex3f only writes to one array, which glEnd draws at once, so a
// frame of some 135,000 calls costs one draw, and an upload only of what changed.
#include <algorithm>

#include "gl_state.h"

namespace {

// Compared value by value, inline: a call to memcmp for each vertex costs more than
// the comparison itself.
bool sameVertex(const GLVertex& a, const GLVertex& b) {
    return a.position[0] == b.position[0] && a.position[1] == b.position[1] &&
           a.position[2] == b.position[2] && a.normal[0] == b.normal[0] &&
           a.normal[1] == b.normal[1] && a.normal[2] == b.normal[2];
}

// Past the end of what earlier frames held, or outside glBegin: kept out of line, so
// that the caller's loop that glVertex3f inlines into holds only the comparison.
[[gnu::noinline]] void appendVertex(GLfloat x, GLfloat y, GLfloat z) {
    if (!glState.insideBegin) {
        return;
    }
    std::vector<GLVertex>& held = glState.vertices;
    glState.firstUnsent = std::min(glState.firstUnsent, held.size());
    held.push_back({{x, y, z}, {glState.normal[0], glState.normal[1], glState.normal[2]}});
    glState.nextVertex = held.data() + held.size();
    glState.heldEnd = glState.nextVertex;
}

}  // namespace

void glBegin(GLenum mode) {
    if (mode == GL_TRIANGLES && !glState.insideBegin) {
        glState.insideBegin = true;
        glState.nextVertex = glState.vertices.data();
        glState.heldEnd = glState.nextVertex + glState.vertices.size();
    }
}

void glNormal3f(GLfloat x, GLfloat y, GLfloat z) {
    glState.normal[0] = x;
    glState.normal[1] = y;
    glState.normal[2] = z;
}

// Inlined into the caller's loop at link time: the renderer calls it for every vertex of
// every frame, and the call cost as much as the comparison. Left to the inliner's own
// weighing, it stayed a call.
__attribute__((always_inline)) void glVertex3f(GLfloat x, GLfloat y, GLfloat z) {
    GLVertex* const at = glState.nextVertex;
    if (at == glState.heldEnd) {
        appendVertex(x, y, z);
        return;
    }
    glState.nextVertex = at + 1;
    const GLVertex vertex = {{x, y, z}, {glState.normal[0], glState.normal[1], glState.normal[2]}};
    if (!sameVertex(*at, vertex)) {
        *at = vertex;
        glState.firstUnsent = std::min(glState.firstUnsent, size_t(at - glState.vertices.data()));
    }
}

void glEnd() {
    if (!glState.insideBegin) {
        return;
    }
    const size_t count = glState.nextVertex - glState.vertices.data();
    glState.insideBegin = false;
    glState.nextVertex = nullptr;
    glState.heldEnd = nullptr;
    // An unfinished last triangle is dropped, as GL drops it.
    drawTriangles(count / 3 * 3);
}

void glPolygonMode(GLenum face, GLenum mode) {
    if (face == GL_FRONT_AND_BACK && (mode == GL_FILL || mode == GL_LINE)) {
        glState.polygonMode = mode;
    }
}

void glLineWidth(GLfloat width) {
    if (width > 0.0f) {
        glState.lineWidth = width;
    }
}
