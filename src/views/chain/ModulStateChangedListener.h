#pragma once

class ModuleCell;

/** Hears the press, drag steps and release of a chain cell. */
class ModulStateChangedListener
{
public:
    virtual ~ModulStateChangedListener() = default;

    /** The cell was pressed. */
    virtual void moduleDragStarted (ModuleCell* cell) = 0;
    /** The cell moved under the mouse to x (in its parent); distance is the rounded
        horizontal mouse travel since the press, positive to the right. */
    virtual void moduleDragged (ModuleCell* cell, int x, int distance) = 0;
    /** The cell was released, dragged or not. */
    virtual void moduleDragEnded (ModuleCell* cell) = 0;
};
