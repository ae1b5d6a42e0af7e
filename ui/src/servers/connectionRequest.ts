/** What the connection dialog hands to the connect sequence. */
export interface ConnectionRequest {
  host: string;
  port: number;
  username: string;
  authType: "password" | "key";
  password?: string;
  keyPath?: string;
  passphrase?: string;
}

/** The request's authentication as command arguments: an absent or empty optional value is null. */
export function authenticationArguments(request: ConnectionRequest) {
  const orNull = (value: string | undefined) => (value ? value : null);
  return {
    authType: request.authType,
    password: orNull(request.password),
    keyPath: orNull(request.keyPath),
    passphrase: orNull(request.passphrase),
  };
}

/** The request as the connect commands take it, in their argument order. */
export const connectionArguments = (request: ConnectionRequest) => ({
  host: request.host,
  port: request.port,
  username: request.username,
  ...authenticationArguments(request),
});
