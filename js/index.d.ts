// Types of modallogic: formulas of multi-agent modal logic.

export type Kind =
  | "var" | "true" | "false" | "not" | "and" | "or" | "imp" | "equiv" | "box" | "dia";

/** The notations of modalfmt --from and --to. */
export type InputNotation = "modal" | "prefix" | "unicode" | "tptp" | "json" | "lwb" | "intohylo";
export type OutputNotation =
  | "modal" | "prefix" | "infix" | "unicode" | "latex" | "tptp" | "dot" | "json" | "fol" | "lwb"
  | "intohylo";

/** A finite Kripke model: worlds 0..worlds-1, the atoms true at each, and each agent's pairs. */
export interface KripkeModel {
  worlds: number;
  root: number;
  true: string[][];
  edges: Record<string, [number, number][]>;
}

export interface Decision {
  question: "valid" | "satisfiable";
  /** yes and no answer the question; the others say why there is no answer. */
  answer: "yes" | "no" | "timeout" | "memoryout" | "stopped" | "error";
  reason: string;
  /** A model for a satisfiable formula, a countermodel for one that is not valid. */
  model: KripkeModel | null;
  worlds: number;
  branches: number;
}

export class Formula {
  private constructor();
  readonly kind: Kind;
  /** The operands, left to right; empty for var, true and false. */
  readonly children: readonly Formula[];
  /** The name of a variable, else null. */
  readonly name: string | null;
  /** The agent of a box or diamond: a number for a numbered one ([]p is 1), a string for a
   * named one; else null. */
  readonly agent: number | string | null;
  /** The formula in an output notation, whole (intohylo's begin and end included);
   * RangeError for a notation that is not written or cannot write the formula. */
  to(notation: OutputNotation): string;
  /** The modal language with the fewest parentheses. */
  toString(): string;
  /** The negation normal form. */
  nnf(): Formula;
  /** The same formula: operators, names and agents in the same places. */
  equals(other: unknown): boolean;
  /** Agrees with equals. */
  hash(): number;
  decide(question?: "valid" | "satisfiable", options?: { seconds?: number }): Decision;
}

export interface SyntaxErrorPlace {
  /** From 1. */
  line: number;
  /** From 1, in bytes of UTF-8. */
  column: number;
  message: string;
}

export class ModalSyntaxError extends Error {
  readonly name: "ModalSyntaxError";
  readonly line: number;
  readonly column: number;
  /** Every error of the text, the first one first. */
  readonly errors: SyntaxErrorPlace[];
}

/** The formulas of a text; throws ModalSyntaxError for a text with an error and RangeError
 * for a notation that is not read. */
export function parse(text: string, notation?: InputNotation): Formula[];

/** What the playground shows of a session of modalrepl (see its sessionjson.h). */
export function session(text: string, tracelevel?: number): Record<string, unknown>;

/** One text of a session in full, as far as a limit of many MiB. */
export function sessiontext(
  text: string, tracelevel: number, what: "output" | "trace" | "prefix" | "infix" | "nnf" | "nnfinfix",
  index?: number): { text: string; cut: boolean };

/** The formulas that a session of modalrepl echoes, as the playground lists them. */
export function sessionformulas(text: string): Formula[];
