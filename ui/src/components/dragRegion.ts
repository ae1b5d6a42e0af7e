import { DRAG_REGION_ATTRIBUTE } from "../shell";

/** Spread on an element to let the window be dragged by it. */
export const dragRegion = { [DRAG_REGION_ATTRIBUTE]: "" } as const;
